<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>corvanel::CopyableText</name>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>corvanel::TAnalysisWindow</name>
    <message>
        <source>分析 - Corvanel</source>
        <translation>Analysis - Corvanel</translation>
    </message>
    <message>
        <source>厳密な確率</source>
        <translation>Exact probability</translation>
    </message>
    <message>
        <source>理想の確率 (1/N)</source>
        <translation>Ideal probability (1/N)</translation>
    </message>
    <message>
        <source>推定値</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>95%信頼区間</source>
        <translation>95% interval</translation>
    </message>
    <message>
        <source>±0.001 までの試行</source>
        <translation>Trials for ±0.001</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>グラフを PNG か SVG で、数値を CSV で保存</source>
        <translation>Saves the charts as PNG or SVG, the figures as CSV</translation>
    </message>
    <message>
        <source>計算できません</source>
        <translation>Cannot be calculated</translation>
    </message>
    <message>
        <source>計算中…</source>
        <translation>Calculating…</translation>
    </message>
    <message>
        <source>なし (総数が0以下)</source>
        <translation>None (a pool of 0 or less)</translation>
    </message>
    <message numerus="yes">
        <source>総数 %1 枚、%2 回引いて A %3 枚、B %4 枚、C %5 枚以上</source>
        <translation>
            <numerusform>pool of %1, %2 draw, at least %3 A, %4 B and %5 C</numerusform>
            <numerusform>pool of %1, %2 draws, at least %3 A, %4 B and %5 C</numerusform>
        </translation>
    </message>
    <message>
        <source>実行中。</source>
        <translation>Running.</translation>
    </message>
    <message>
        <source>停止中。</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>まだ試行がありません。</source>
        <translation> No trials yet.</translation>
    </message>
    <message>
        <source>%1 (%2/%3)</source>
        <translation>%1 (%2/%3)</translation>
    </message>
    <message>
        <source>%1 〜 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>比べられません (実行の設定が今の欄と違います)</source>
        <translation>Cannot compare (the run&apos;s settings differ from the fields)</translation>
    </message>
    <message>
        <source>標準誤差の %1 倍より低い</source>
        <translation>below %1 standard errors</translation>
    </message>
    <message>
        <source>標準誤差の %1 倍より高い</source>
        <translation>above %1 standard errors</translation>
    </message>
    <message>
        <source>測れません (厳密な確率が 0 か 1 に近すぎます)</source>
        <translation>Cannot be measured (the exact probability is too close to 0 or 1)</translation>
    </message>
    <message>
        <source>厳密な確率では起こらない結果</source>
        <translation>A result the exact probability rules out</translation>
    </message>
    <message>
        <source>計 %1 回 (今の欄の設定で)</source>
        <translation>%1 in all (with the fields&apos; settings)</translation>
    </message>
    <message>
        <source>あと約 %1 回 (計 %2 回)</source>
        <translation>about %1 more (%2 in all)</translation>
    </message>
    <message>
        <source>達しています (%1 回以上)</source>
        <translation>reached (%1 or more)</translation>
    </message>
    <message numerus="yes">
        <source>途中で設定が変わり、この実行には異なる設定の試行が混ざっています (変更 %1 回、最後は %2 回目の試行から。グラフの▲)。厳密な確率は今の設定のものです。</source>
        <translation>
            <numerusform> The settings changed during the run, which mixes trials of different settings (%1 change, the last from trial %2; ▲ on the chart). The exact probability is that of the current settings.</numerusform>
            <numerusform> The settings changed during the run, which mixes trials of different settings (%1 changes, the last from trial %2; ▲ on the chart). The exact probability is that of the current settings.</numerusform>
        </translation>
    </message>
    <message>
        <source>この実行は今の欄と違う設定 (%1) で行われました。厳密な確率は今の欄の設定 (%2) のものです。</source>
        <translation> This run was made with settings (%1) other than the fields&apos;. The exact probability is that of the fields&apos; settings (%2).</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>SVG 画像 (*.svg)</source>
        <translation>SVG image (*.svg)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>%1 に保存できませんでした: %2</source>
        <translation>Could not save %1: %2</translation>
    </message>
    <message>
        <source>Corvanel %1 — %2</source>
        <translation>Corvanel %1 — %2</translation>
    </message>
    <message>
        <source>厳密な確率 %1</source>
        <translation>exact probability %1</translation>
    </message>
    <message>
        <source>推定値 %1 (%2/%3 回)</source>
        <translation>estimate %1 (%2/%3 trials)</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source> (実行の設定は途中で、または今の欄と違います)</source>
        <translation> (the run&apos;s settings changed during it, or differ from the fields)</translation>
    </message>
    <message>
        <source>、シード %1</source>
        <translation>, seed %1</translation>
    </message>
    <message>
        <source>画像を作れませんでした</source>
        <translation>Could not make the image</translation>
    </message>
    <message>
        <source>名前の終わりは .png、.svg、.csv のどれかにしてください</source>
        <translation>End the name in .png, .svg or .csv</translation>
    </message>
    <message>
        <source>実行の極限</source>
        <translation>Run&apos;s limit</translation>
    </message>
    <message>
        <source>この実行の割合が近づく値。生成器は 2^31 個の状態を一巡するだけなので、1 試行 n 回の実行には異なる試行が限られた数しかなく、割合はその中の当たりの割合に近づきます。</source>
        <translation>The value this run&apos;s ratio approaches. The generator only goes round its 2^31 states, so a run of n draws a trial has only so many distinct trials, and its ratio approaches the share of hits among them.</translation>
    </message>
    <message>
        <source>ずれ</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>計画</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>標準誤差の %1 倍 (実行の極限から)</source>
        <translation>%1 standard errors (from the run&apos;s limit)</translation>
    </message>
    <message>
        <source>標準誤差の %1 倍 (厳密な確率から)</source>
        <translation>%1 standard errors (from the exact probability)</translation>
    </message>
    <message>
        <source>測れません (実行の極限が 0 か 1 に近すぎます)</source>
        <translation>Cannot be measured (the run&apos;s limit is too close to 0 or 1)</translation>
    </message>
    <message>
        <source>実行の極限では起こらない結果</source>
        <translation>A result the run&apos;s limit rules out</translation>
    </message>
    <message>
        <source>届きません (異なる試行は %1 回だけ)</source>
        <translation>Out of reach (only %1 distinct trials)</translation>
    </message>
    <message>
        <source>設定の混ざった実行には実行の極限がありません。</source>
        <translation> A run of mixed settings has no limit of its own.</translation>
    </message>
    <message>
        <source>この実行の試行は %1 回ごとに同じ試行を繰り返しています (生成器の状態が 2^31 個で一巡するため)。区間とずれは異なる %1 回の試行だけで数えています。</source>
        <translation> This run repeats the same trials every %1 trials (the generator goes round its 2^31 states). The interval and the deviation count only those %1 distinct trials.</translation>
    </message>
    <message>
        <source>実行の極限は厳密な確率と %1 離れていて、この実行の区間で見分けられる差を超えています。生成器の状態が 2^31 個で一巡するため、この実行の試行は独立ではなく、割合は厳密な確率ではなく実行の極限に近づきます。</source>
        <translation> The run&apos;s limit lies %1 from the exact probability, more than this run&apos;s interval can tell apart. As the generator goes round its 2^31 states, this run&apos;s trials are not independent, and its ratio approaches the run&apos;s limit, not the exact probability.</translation>
    </message>
    <message>
        <source>なし (途中で設定が変わった実行)</source>
        <translation>None (the settings changed during the run)</translation>
    </message>
    <message>
        <source>タブを左へ</source>
        <translation>Scroll the tabs left</translation>
    </message>
    <message>
        <source>タブを右へ</source>
        <translation>Scroll the tabs right</translation>
    </message>
    <message>
        <source>%1 値のうち各カード</source>
        <translation>Values per card (of %1)</translation>
    </message>
    <message>
        <source>A %1、B %2、C %3 (%4 のうち)</source>
        <translation>A %1, B %2, C %3 of %4</translation>
    </message>
    <message>
        <source>推定</source>
        <translation>From my draws</translation>
    </message>
</context>
<context>
    <name>corvanel::TConvergenceChart</name>
    <message>
        <source>割合の収束</source>
        <translation>Convergence of the ratio</translation>
    </message>
    <message>
        <source>割合の収束グラフ</source>
        <translation>Convergence chart of the ratio</translation>
    </message>
    <message>
        <source>試行数</source>
        <translation>Trials</translation>
    </message>
    <message>
        <source>当たりの割合</source>
        <translation>Share of hits</translation>
    </message>
    <message>
        <source>95%信頼区間</source>
        <translation>95% interval</translation>
    </message>
    <message>
        <source>推定値</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>厳密な確率</source>
        <translation>Exact probability</translation>
    </message>
    <message>
        <source>設定の変更</source>
        <translation>Settings changed</translation>
    </message>
    <message>
        <source>試行数 %1 まで</source>
        <translation>Up to trial %1</translation>
    </message>
    <message>
        <source>、推定値 %1、95%信頼区間 %2〜%3</source>
        <translation>, estimate %1, 95% interval %2 to %3</translation>
    </message>
    <message>
        <source>、厳密な確率 %1</source>
        <translation>, exact probability %1</translation>
    </message>
    <message numerus="yes">
        <source>、設定の変更 %1 回</source>
        <translation>
            <numerusform>, settings changed %1 time</numerusform>
            <numerusform>, settings changed %1 times</numerusform>
        </translation>
    </message>
    <message>
        <source>実行の極限</source>
        <translation>Run&apos;s limit</translation>
    </message>
    <message>
        <source>、実行の極限 %1</source>
        <translation>, run&apos;s limit %1</translation>
    </message>
    <message>
        <source>理想の確率 (1/N)</source>
        <translation>Ideal probability (1/N)</translation>
    </message>
</context>
<context>
    <name>corvanel::TCountsChart</name>
    <message>
        <source>1回の試行で引いた枚数 (印: 実測、破線: 厳密)</source>
        <translation>Cards per trial: marks drawn, dashes computed</translation>
    </message>
    <message>
        <source>枚数の分布グラフ</source>
        <translation>Chart of the counts drawn</translation>
    </message>
    <message>
        <source>枚数</source>
        <translation>Cards drawn</translation>
    </message>
    <message>
        <source>試行の割合</source>
        <translation>Share of trials</translation>
    </message>
    <message>
        <source>%1 厳密</source>
        <translation>%1 exact</translation>
    </message>
    <message>
        <source>%1%2 の平均 %3枚</source>
        <translation>%1%2: %3 on average</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>まだ試行がありません</source>
        <translation>No trials yet</translation>
    </message>
    <message>
        <source>1回の試行で引いた枚数: </source>
        <translation>Cards drawn in one trial: </translation>
    </message>
</context>
<context>
    <name>corvanel::TForm1</name>
    <message>
        <source>総数</source>
        <extracomment>The question is one sentence with the five fields set into it: pool size, draws, least A, least B, least C. Part 1 of 6, before the pool size.</extracomment>
        <translation>From a pool of</translation>
    </message>
    <message>
        <source>枚の地域で、</source>
        <extracomment>Part 2, after the pool size.</extracomment>
        <translation>cards, drawing</translation>
    </message>
    <message>
        <source>回引いたときAを</source>
        <extracomment>Part 3, after the number of draws, before the least number of A.</extracomment>
        <translation>times, how often do I get at least</translation>
    </message>
    <message>
        <source>枚、Bを</source>
        <extracomment>Part 4, between the least numbers of A and B.</extracomment>
        <translation>A,</translation>
    </message>
    <message>
        <source>枚、Cを</source>
        <extracomment>Part 5, between the least numbers of B and C.</extracomment>
        <translation>B and</translation>
    </message>
    <message>
        <source>枚以上引く割合は？</source>
        <extracomment>Part 6, after the least number of C: the end of the question.</extracomment>
        <translation>C?</translation>
    </message>
    <message>
        <source>カードの総数</source>
        <translation>Cards in the pool</translation>
    </message>
    <message>
        <source>引く回数</source>
        <translation>Draws per trial</translation>
    </message>
    <message>
        <source>Aの最低枚数</source>
        <translation>Least number of A</translation>
    </message>
    <message>
        <source>Bの最低枚数</source>
        <translation>Least number of B</translation>
    </message>
    <message>
        <source>Cの最低枚数</source>
        <translation>Least number of C</translation>
    </message>
    <message>
        <source>試行の記録</source>
        <translation>Trial log</translation>
    </message>
    <message>
        <source>シミュレーションの開始と停止</source>
        <translation>Starts and stops the simulation</translation>
    </message>
    <message>
        <source>分析…</source>
        <translation>Analysis…</translation>
    </message>
    <message>
        <source>START!</source>
        <translation>START!</translation>
    </message>
    <message>
        <source>Stop !</source>
        <translation>Stop!</translation>
    </message>
    <message>
        <source>Start!</source>
        <translation>Start!</translation>
    </message>
    <message>
        <source>右クリックのメニューの「%1」(%2) で、厳密な確率とグラフの分析ウィンドウが開きます。</source>
        <translation>“%1” in the right-click menu (%2) opens the analysis window, with the exact probability and charts.</translation>
    </message>
    <message>
        <source>試行ごとの結果。</source>
        <translation>Each trial&apos;s result. </translation>
    </message>
    <message>
        <source>集計: 総カウント、当たりの数と割合。</source>
        <translation>Summary: trials, hits and their ratio. </translation>
    </message>
</context>
<context>
    <name>corvanel::TNumberField</name>
    <message>
        <source>数として読めないため %1 として扱います</source>
        <extracomment>A field&apos;s tooltip and accessible description when its text is no number.</extracomment>
        <translation>Not a number: read as %1</translation>
    </message>
    <message>
        <source>全角数字は数として読めないため %1 として扱います。半角数字で入力してください</source>
        <translation>Full-width digits are not read as a number: read as %1. Type half-width digits</translation>
    </message>
</context>
<context>
    <name>corvanel::TObservedView</name>
    <message>
        <source>%1 〜 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>引いた回数</source>
        <translation>Draws made</translation>
    </message>
    <message>
        <source>当たりの数</source>
        <translation>Hits seen</translation>
    </message>
    <message>
        <source>公表された確率 (%)</source>
        <translation>Published chance (%)</translation>
    </message>
    <message>
        <source>空のままでもかまいません。3 や 0.75 のような百分率</source>
        <translation>May be left empty. A percentage such as 3 or 0.75</translation>
    </message>
    <message>
        <source>信頼水準 (%)</source>
        <translation>Level (%)</translation>
    </message>
    <message>
        <source>推定値</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>事後平均</source>
        <translation>Posterior mean</translation>
    </message>
    <message>
        <source>引く前はどの確率も同じくらいありうると考えたときの、引いた後の確率の平均</source>
        <translation>The mean chance after the draws, for a chance that could have been any value from 0 to 100 % alike before them</translation>
    </message>
    <message>
        <source>Clopper–Pearson 区間</source>
        <translation>Clopper–Pearson interval</translation>
    </message>
    <message>
        <source>Jeffreys 区間</source>
        <translation>Jeffreys interval</translation>
    </message>
    <message>
        <source>Wilson 区間</source>
        <translation>Wilson interval</translation>
    </message>
    <message>
        <source>事後分布の区間</source>
        <translation>Posterior interval</translation>
    </message>
    <message>
        <source>公表どおりでこの数以下</source>
        <translation>This few or fewer at the published chance</translation>
    </message>
    <message>
        <source>公表どおりでこの数以上</source>
        <translation>This many or more at the published chance</translation>
    </message>
    <message>
        <source>引いた回数 (1 以上)、その中の当たりの数、0 より大きく 100 より小さい信頼水準を入れてください。</source>
        <translation>Enter the draws made (1 or more), the hits among them and a level over 0 and under 100.</translation>
    </message>
    <message>
        <source>。公表どおり %1 なら、当たりがこの数以下になるのは %2 の場合です</source>
        <translation>; a published %1 would give this few hits or fewer in %2 of cases</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>引いた後の確率の分布 (一様事前分布)</source>
        <translation>The chance after the draws (uniform prior)</translation>
    </message>
    <message>
        <source>事後密度</source>
        <translation>Posterior density</translation>
    </message>
    <message>
        <source>Clopper–Pearson</source>
        <translation>Clopper–Pearson</translation>
    </message>
    <message>
        <source>Jeffreys</source>
        <translation>Jeffreys</translation>
    </message>
    <message>
        <source>Wilson</source>
        <translation>Wilson</translation>
    </message>
    <message>
        <source>事後分布</source>
        <translation>Posterior</translation>
    </message>
    <message>
        <source>公表された確率</source>
        <translation>Published chance</translation>
    </message>
    <message>
        <source>確率 (%)</source>
        <translation>Chance (%)</translation>
    </message>
    <message>
        <source>密度</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>引いた後の確率の分布のグラフ</source>
        <translation>Chart of the chance after the draws</translation>
    </message>
    <message numerus="yes">
        <source>%Ln 回引いて</source>
        <comment>draws made</comment>
        <extracomment>The draws and the hits of a person&apos;s own: &quot;300 回引いて&quot;, &quot;2 回当たり&quot;.</extracomment>
        <translation>
            <numerusform>%Ln draw</numerusform>
            <numerusform>%Ln draws</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln 回当たり</source>
        <comment>hits seen</comment>
        <translation>
            <numerusform>%Ln hit</numerusform>
            <numerusform>%Ln hits</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2: 確率は %3 から %4 の間 (Clopper–Pearson、%5)</source>
        <extracomment>%1 is the draws (&quot;300 回引いて&quot;), %2 the hits among them (&quot;2 回当たり&quot;).</extracomment>
        <translation>%2 in %1: the chance is between %3 and %4 (Clopper–Pearson, %5)</translation>
    </message>
</context>
<context>
    <name>corvanel::TPlanChart</name>
    <message>
        <source>引く回数と当たりの確率</source>
        <translation>Draws and the hit probability</translation>
    </message>
    <message>
        <source>必要な回数のグラフ</source>
        <translation>Chart of the draws needed</translation>
    </message>
    <message>
        <source>1回の試行で引く回数</source>
        <translation>Draws per trial</translation>
    </message>
    <message>
        <source>1回の試行で引く回数 (対数)</source>
        <translation>Draws per trial (log scale)</translation>
    </message>
    <message>
        <source>当たりの確率</source>
        <translation>Hit probability</translation>
    </message>
    <message>
        <source>今の回数</source>
        <translation>Current draws</translation>
    </message>
    <message>
        <source>95%信頼区間</source>
        <translation>95% interval</translation>
    </message>
    <message>
        <source>推定値 (95%信頼区間)</source>
        <translation>Estimate (95% interval)</translation>
    </message>
    <message>
        <source>今の回数 (%1 回)</source>
        <translation>Current draws (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%1 に %2 回</source>
        <translation>
            <numerusform>%1 at %2 draw</numerusform>
            <numerusform>%1 at %2 draws</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 には届かない</source>
        <translation>%1 out of reach</translation>
    </message>
    <message>
        <source>横軸は対数</source>
        <translation>draws on a log scale</translation>
    </message>
    <message>
        <source>今の回数 %1 回</source>
        <translation>current draws %1</translation>
    </message>
    <message>
        <source>、推定値 %1 (95%信頼区間 %2〜%3)</source>
        <translation>, estimate %1 (95% interval %2 to %3)</translation>
    </message>
    <message>
        <source>計算中</source>
        <translation>Calculating</translation>
    </message>
    <message>
        <source>当たりの確率: </source>
        <translation>Hit probability: </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>予算で引ける回数 (%1 回)</source>
        <translation>Draws in budget (%1)</translation>
    </message>
    <message>
        <source>自分の回数 (%1 回)</source>
        <translation>My draws (%1)</translation>
    </message>
    <message>
        <source>今の回数 (%1 回、実行は総数から)</source>
        <translation>Current draws (%1; the run is the pool&apos;s)</translation>
    </message>
    <message>
        <source>、実行の推定値は総数から (1/N) の引き方のもので、このグラフの引き方のものではありません</source>
        <translation>; the run&apos;s estimate is for drawing from the pool (1/N), not for this chart&apos;s way of drawing</translation>
    </message>
    <message>
        <source>予算で引ける回数 %1 回</source>
        <translation>draws in budget %1</translation>
    </message>
    <message>
        <source>自分の回数 %1 回</source>
        <translation>my draws %1</translation>
    </message>
    <message>
        <source>厳密な確率</source>
        <translation>Exact probability</translation>
    </message>
    <message>
        <source>理想の確率 (1/N)</source>
        <translation>Ideal probability (1/N)</translation>
    </message>
</context>
<context>
    <name>corvanel::TPlanInputs</name>
    <message>
        <source>引き方</source>
        <translation>How cards are drawn</translation>
    </message>
    <message>
        <source>カードの引き方: 総数 N から 1/N ずつ (メイン画面の問い)、各カードの確率を指定、または引いたカードを戻さないデッキ</source>
        <translation>How a card is drawn: from the pool of N, each value 1/N (the main window&apos;s question), with chances you give for each card, or from a deck that keeps what is drawn</translation>
    </message>
    <message>
        <source>総数から (1/N)</source>
        <translation>From the pool (1/N)</translation>
    </message>
    <message>
        <source>確率を指定</source>
        <translation>Chances</translation>
    </message>
    <message>
        <source>デッキ (引いたら戻さない)</source>
        <translation>Deck (no replacement)</translation>
    </message>
    <message>
        <source>%1 の確率 (%)</source>
        <translation>Chance of %1 (%)</translation>
    </message>
    <message>
        <source>%1 の枚数</source>
        <translation>Copies of %1</translation>
    </message>
    <message>
        <source>交換までの回数</source>
        <translation>Exchange every (draws)</translation>
    </message>
    <message>
        <source>次の交換までに引いた回数</source>
        <translation>Draws toward the next exchange</translation>
    </message>
    <message>
        <source>1 回の費用</source>
        <translation>Cost per draw</translation>
    </message>
    <message>
        <source>予算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>自分が引いた回数</source>
        <translation>My draws</translation>
    </message>
    <message>
        <source>0 から 100 までの百分率、小数は 7 桁まで。0.75 は 0.75% です。空欄は 0%</source>
        <translation>A percentage from 0 to 100, up to 7 decimals: 0.75 means 0.75%. Empty: 0%</translation>
    </message>
    <message>
        <source>百分率として読めません: 0 から 100 までの数を入れてください</source>
        <translation>Not a percentage: enter a number from 0 to 100</translation>
    </message>
    <message>
        <source>デッキの中のこのカードの枚数 (0 以上)。デッキの枚数はメイン画面の総数です</source>
        <translation>Copies of this card in the deck (0 or more). The deck&apos;s size is the main window&apos;s pool</translation>
    </message>
    <message>
        <source>0 以上の整数を入れてください</source>
        <translation>Enter a whole number, 0 or more</translation>
    </message>
    <message>
        <source>デッキには交換がありません</source>
        <translation>A deck has no exchange</translation>
    </message>
    <message>
        <source>空欄、0 (交換なし) または 1 以上の整数を入れてください</source>
        <translation>Leave empty, enter 0 (no exchange) or a whole number from 1</translation>
    </message>
    <message>
        <source>この回数を引くごとに好きなカードを 1 枚もらえます (天井)。空欄か 0 なら交換なし</source>
        <translation>After every this many draws, one card of your choice (an exchange). Empty or 0: none</translation>
    </message>
    <message>
        <source>0 から %1 までの整数を入れてください</source>
        <translation>Enter a whole number from 0 to %1</translation>
    </message>
    <message>
        <source>交換がないので空欄か 0 にしてください</source>
        <translation>There is no exchange: leave it empty or 0</translation>
    </message>
    <message>
        <source>次の交換に向けてすでに引いた回数。空欄は 0</source>
        <translation>Draws already made toward the next exchange. Empty: 0</translation>
    </message>
    <message>
        <source>0 より大きい数を入れてください</source>
        <translation>Enter a number above 0</translation>
    </message>
    <message>
        <source>0 以上の数を入れてください</source>
        <translation>Enter a number, 0 or more</translation>
    </message>
    <message>
        <source>1 回引くのにかかる費用 (任意、通貨の単位は問いません)</source>
        <translation>What one draw costs (optional, in any currency)</translation>
    </message>
    <message>
        <source>使える費用の合計 (任意)。1 回の費用と両方あるとき、予算で引ける回数を示します</source>
        <translation>What you can spend in all (optional). With a cost per draw, the tab shows the draws it buys</translation>
    </message>
    <message>
        <source>条件を満たすまでに自分が引いた回数 (任意)。同じ問いの人の中での位置を示します</source>
        <translation>How many draws you needed to meet the needs (optional). The tab shows where that stands among people with the same question</translation>
    </message>
    <message>
        <source>確率を指定するとき、メイン画面の総数は使いません (必要な枚数は使います)。</source>
        <translation>With chances, the main window&apos;s pool is not used (its needs are).</translation>
    </message>
    <message>
        <source>3 つの確率の合計が 100% を超えています</source>
        <translation>The three chances add up to more than 100%</translation>
    </message>
    <message>
        <source>3 枚の合計がデッキの枚数 (総数 %1) を超えています</source>
        <translation>The three cards&apos; copies add up to more than the deck (pool %1)</translation>
    </message>
    <message>
        <source>デッキの枚数 (メイン画面の総数) は 1 から %1 までにしてください。</source>
        <translation>The deck&apos;s size (the main window&apos;s pool) must be from 1 to %1.</translation>
    </message>
    <message>
        <source>小数は 7 桁までにしてください</source>
        <translation>Use at most 7 decimal places</translation>
    </message>
    <message>
        <source>100% を超えています</source>
        <translation>Over 100%</translation>
    </message>
    <message>
        <source>負の確率は使えません</source>
        <translation>A chance cannot be negative</translation>
    </message>
</context>
<context>
    <name>corvanel::TPlanView</name>
    <message>
        <source>50% に必要な回数</source>
        <translation>Draws for 50%</translation>
    </message>
    <message>
        <source>90% に必要な回数</source>
        <translation>Draws for 90%</translation>
    </message>
    <message>
        <source>99% に必要な回数</source>
        <translation>Draws for 99%</translation>
    </message>
    <message>
        <source>揃うまでの平均の回数</source>
        <translation>Average draws until met</translation>
    </message>
    <message>
        <source>目標の確率 (%)</source>
        <translation>Target probability (%)</translation>
    </message>
    <message>
        <source>目標に必要な回数</source>
        <translation>Draws for the target</translation>
    </message>
    <message>
        <source>届きません (カード %1 が出ないため)</source>
        <translation>Out of reach (card %1 never comes up)</translation>
    </message>
    <message>
        <source>届きません (%1 回でも足りません)</source>
        <translation>Out of reach (even %1 draws are not enough)</translation>
    </message>
    <message>
        <source>計算できません</source>
        <translation>Cannot be calculated</translation>
    </message>
    <message>
        <source>計算中…</source>
        <translation>Calculating…</translation>
    </message>
    <message>
        <source>%1 回</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>総数 %1 では、必要なカード %2 に当たる値が生成器にありません。何回引いても条件は満たせません。</source>
        <translation>With a pool of %1, no value of the generator gives the needed card %2: no number of draws meets the needs.</translation>
    </message>
    <message>
        <source>条件は満たせますが、その確率に届くには 1 回の試行で引ける上限の %1 回を超えて引く必要があります。</source>
        <translation>The needs can be met, but reaching that probability takes more draws than the %1 a trial can make.</translation>
    </message>
    <message>
        <source>確率の上がり始めから 99.9% までの幅が広いため、グラフの横軸は対数です。</source>
        <translation>The probability rises to 99.9% over a wide range of draws, so the chart&apos;s draws are on a log scale.</translation>
    </message>
    <message>
        <source>0 より大きく 100 以下の数を入れてください</source>
        <translation>Enter a number over 0 and at most 100</translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>Between the letters of cards that never come up: &quot;A、B&quot;.</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>0 より大きく 100 以下の百分率。その確率に届く最少の回数を右に示します</source>
        <translation>A percentage above 0 and at most 100. The fewest draws that reach it are shown beside it</translation>
    </message>
    <message>
        <source>予算で引ける回数</source>
        <translation>Draws in budget</translation>
    </message>
    <message>
        <source>予算内で揃う確率</source>
        <translation>Chance within budget</translation>
    </message>
    <message>
        <source>目標に必要な費用</source>
        <translation>Cost for the target</translation>
    </message>
    <message>
        <source>揃うまでの平均の費用</source>
        <translation>Average cost</translation>
    </message>
    <message>
        <source>自分の回数の位置</source>
        <translation>Where my draws stand</translation>
    </message>
    <message>
        <source>使えない入力があります (色の付いた欄)。直すと計算します。</source>
        <translation>An input cannot be used (the tinted box). The plan is worked out once it is mended.</translation>
    </message>
    <message>
        <source>必要なカード %1 が出ないため、何回引いても条件は満たせません。</source>
        <translation>The needed card %1 never comes up: no number of draws meets the needs.</translation>
    </message>
    <message numerus="yes">
        <source>自分の %1 回: 同じ問いの人のうち %2% はもっと少ない回数で、%3% はもっと多い回数で揃います。</source>
        <translation>
            <numerusform>My %1 draw: of people with the same question, %2% meet the needs in fewer draws and %3% need more.</numerusform>
            <numerusform>My %1 draws: of people with the same question, %2% meet the needs in fewer draws and %3% need more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>自分の %1 回の位置は計算できません。</source>
        <translation>
            <numerusform>Where my %1 draw stands cannot be worked out.</numerusform>
            <numerusform>Where my %1 draws stand cannot be worked out.</numerusform>
        </translation>
    </message>
    <message>
        <source>同じ試行をするコマンド</source>
        <translation>Command for the same trials</translation>
    </message>
    <message>
        <source>シミュレーションを止める</source>
        <translation>Stop the simulation</translation>
    </message>
    <message>
        <source>シミュレーション中…</source>
        <translation>Simulating…</translation>
    </message>
    <message>
        <source>シミュレーションで確かめる</source>
        <translation>Check by simulation</translation>
    </message>
    <message>
        <source>目標に必要な回数がまだ出ていないため、確かめられません</source>
        <translation>Nothing to check until there are draws for the target</translation>
    </message>
    <message>
        <source>同じ試行: %1</source>
        <translation>The same trials: %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 回で %2 回の試行、種 %3。</source>
        <translation>
            <numerusform>%2 trials of %1 draw, seed %3. </numerusform>
            <numerusform>%2 trials of %1 draws, seed %3. </numerusform>
        </translation>
    </message>
    <message>
        <source>回数の制限なく引き続けたときの、揃うまでの平均の回数</source>
        <translation>The average draws until met, drawing on without a limit</translation>
    </message>
    <message>
        <source>シミュレーションの推定値</source>
        <translation>Simulation&apos;s estimate</translation>
    </message>
    <message>
        <source>目標に必要な回数で、種を決めたシミュレーションを %1 回の試行だけ行い、厳密な確率と並べます</source>
        <translation>A seeded simulation of %1 trials at the draws for the target, shown beside the exact probability</translation>
    </message>
    <message>
        <source>%1 (95%信頼区間 %2 〜 %3)</source>
        <translation>%1 (95% interval %2 to %3)</translation>
    </message>
    <message>
        <source>厳密な確率 %1。</source>
        <translation>Exact probability %1. </translation>
    </message>
    <message>
        <source>求めていません (厳密に求めるには大きすぎるため)</source>
        <translation>Not worked out (too large to work out exactly)</translation>
    </message>
</context>
<context>
    <name>corvanel::TRunTimer</name>
    <message>
        <source>タイマーを取得できません</source>
        <translation>No timer available</translation>
    </message>
</context>
</TS>

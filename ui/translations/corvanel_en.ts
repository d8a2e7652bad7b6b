<?xml version="1.0" encoding="utf-8"?>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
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
        <source>集計: 総カウント、当たりの数と割合</source>
        <translation>Summary: trials, hits and their ratio</translation>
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
        <source>表示言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>START!</source>
        <translation>START!</translation>
    </message>
    <message>
        <source>Stop !</source>
        <translation>Stop !</translation>
    </message>
    <message>
        <source>Start!</source>
        <translation>Start!</translation>
    </message>
</context>
<context>
    <name>corvanel::TNumberField</name>
    <message>
        <source>数として読めないため %1 として扱います</source>
        <extracomment>A field&apos;s tooltip and accessible description when its text is no number.</extracomment>
        <translation>Not a number: read as %1</translation>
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

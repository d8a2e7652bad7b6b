// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanel {
namespace {

std::variant<TCliOptions, TCliExit> Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "corvanel-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    return ParseCliOptions(static_cast<int>(argv.size()), argv.data(), 4);
}

TCliOptions Accepted(const std::vector<std::string>& args) {
    auto parsed = Parse(args);
    if (const TCliExit* exit = std::get_if<TCliExit>(&parsed)) {
        ADD_FAILURE() << "rejected: " << exit->Stderr;
        return {};
    }
    return std::get<TCliOptions>(parsed);
}

TEST(CliOptions, DefaultsAreTheWindowsInitialFields) {
    const TCliOptions options = Accepted({});
    EXPECT_EQ(options.Settings.PoolSize, 99);
    EXPECT_EQ(options.Settings.DrawsPerTrial, 250);
    EXPECT_EQ(options.Settings.NeedA, 2);
    EXPECT_EQ(options.Settings.NeedB, 2);
    EXPECT_EQ(options.Settings.NeedC, 0);
    EXPECT_EQ(options.Seed, std::nullopt);
    EXPECT_EQ(options.Trials, 1000);
    EXPECT_EQ(options.Threads, 4u);
    EXPECT_FALSE(options.Log || options.Json || options.Quiet);
}

TEST(CliOptions, ValuesInTheFieldGrammar) {
    const TCliOptions options = Accepted({"--total", "$FFFFFFFF", "--nums=-2147483648", "--count-a", "  +7",
                                          "--count-b", "0x10", "--count-c", "-1", "--seed", "4294967295",
                                          "--trials", "2147483647", "--threads", "3", "--log", "--quiet"});
    EXPECT_EQ(options.Settings.PoolSize, -1);
    EXPECT_EQ(options.Settings.DrawsPerTrial, INT32_MIN);
    EXPECT_EQ(options.Settings.NeedA, 7);
    EXPECT_EQ(options.Settings.NeedB, 16);
    EXPECT_EQ(options.Settings.NeedC, -1);
    EXPECT_EQ(options.Seed, 4294967295u);
    EXPECT_EQ(options.Trials, 2147483647);
    EXPECT_EQ(options.Threads, 3u);
    EXPECT_TRUE(options.Log && options.Quiet);
}

TEST(CliOptions, SeedsFromZeroToTheUnsignedLimit) {
    struct TCase {
        std::string_view Text;
        std::optional<std::uint32_t> Expected;
    };
    const TCase cases[] = {
        {"0", 0u}, {"-0", 0u}, {"+12", 12u}, {" 12", 12u}, {"2147483648", 2147483648u},
        {"4294967295", 4294967295u}, {"$FFFFFFFF", 4294967295u}, {"0x80000000", 2147483648u},
        {"4294967296", std::nullopt}, {"-1", std::nullopt}, {"12 ", std::nullopt}, {"", std::nullopt},
        {"+", std::nullopt}, {"1e3", std::nullopt}, {"$100000000", std::nullopt}, {"++1", std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ParseSeed(c.Text), c.Expected) << '"' << c.Text << '"';
    }
}

TEST(CliOptions, RejectedOptionsExitTwoNamingTheOptionAndItsText) {
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::string> Named; // each must appear in the one line
    };
    const TCase cases[] = {
        {{"--frobnicate"}, {"--frobnicate"}},
        {{"stray"}, {"stray"}},
        {{"--total", "abc"}, {"--total", "'abc'"}},
        {{"--total", "2147483648"}, {"--total", "'2147483648'"}},
        {{"--nums", "12 "}, {"--nums", "'12 '"}},
        {{"--seed", "-1"}, {"--seed", "'-1'"}},
        {{"--seed", "4294967296"}, {"--seed", "'4294967296'"}},
        {{"--trials", "0"}, {"--trials", "'0'"}},
        {{"--trials", "2147483648"}, {"--trials", "'2147483648'"}},
        {{"--threads", "0"}, {"--threads", "'0'"}},
        {{"--threads", "257"}, {"--threads", "'257'"}},
        {{"--threads", "x"}, {"--threads", "'x'"}},
        {{"--count-b"}, {"--count-b"}},
        {{"--log", "--json"}, {"--log", "--json"}},
        {{"--lang", "fr"}, {"--lang", "fr"}},
        {{"--lang"}, {"--lang"}},
        {{"--lang", "ja", "--total", "abc"}, {"--total", "'abc' は", "--help"}},
        {{"--trials", "0", "--lang=en"}, {"--trials", "'0' is out of range 1 to 2147483647"}},
    };
    for (const TCase& c : cases) {
        auto parsed = Parse(c.Args);
        const TCliExit* exit = std::get_if<TCliExit>(&parsed);
        ASSERT_NE(exit, nullptr) << c.Args.front();
        EXPECT_EQ(exit->Status, UsageErrorStatus);
        EXPECT_EQ(exit->Stdout, "");
        ASSERT_FALSE(exit->Stderr.empty());
        EXPECT_EQ(exit->Stderr.find('\n'), exit->Stderr.size() - 1) << exit->Stderr;
        for (const std::string& named : c.Named) {
            EXPECT_NE(exit->Stderr.find(named), std::string::npos) << exit->Stderr;
        }
    }
}

TEST(CliOptions, LanguageOnlyWhenAsked) {
    struct TCase {
        std::vector<std::string> Args;
        std::optional<TLanguage> Language;
        TLanguage Lines, Messages;
    };
    const TCase cases[] = {
        {{}, std::nullopt, TLanguage::Japanese, TLanguage::English},
        {{"--lang", "en"}, TLanguage::English, TLanguage::English, TLanguage::English},
        {{"--lang=ja"}, TLanguage::Japanese, TLanguage::Japanese, TLanguage::Japanese},
        {{"--lang", "en", "--lang", "ja"}, TLanguage::Japanese, TLanguage::Japanese, TLanguage::Japanese},
    };
    for (const TCase& c : cases) {
        const TCliOptions options = Accepted(c.Args);
        EXPECT_EQ(options.Language, c.Language);
        EXPECT_EQ(LinesLanguage(options), c.Lines);
        EXPECT_EQ(MessageLanguage(options), c.Messages);
    }
}

TEST(CliOptions, HelpAndVersionGoToStandardOutput) {
    for (const char* flag : {"--help", "--version"}) {
        auto parsed = Parse({flag});
        const TCliExit* exit = std::get_if<TCliExit>(&parsed);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->Status, 0);
        EXPECT_EQ(exit->Stderr, "");
        EXPECT_FALSE(exit->Stdout.empty());
    }
}

} // namespace
} // namespace corvanel

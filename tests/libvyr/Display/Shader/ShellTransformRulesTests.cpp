/*
 * Checks a table of text rules that rewrites named pieces of shader source. Transform plays the
 * caller of the callback record: it provides the workspace, calls begin, collects the rewritten
 * pieces and calls finish. Rewrite bypasses the record and applies one piece's rules directly to a
 * string.
 */
#include "Display/Shader/Vyr_ShellTransformRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Vyr::ShellTransformRules;

// Runs begin and finish of the rule table over the pieces and answers the rewritten texts.
std::vector<std::string> Transform(ShellTransformRules& rules, const std::vector<const char*>& names, const std::vector<const char*>& sources)
{
	const OrvaneShellTransform record = rules.MakeRecord();
	// The record states how much memory begin and finish share, and the caller owns it for the
	// whole exchange.
	std::vector<unsigned char> workspace(record.workspaceSize, 0);
	OrvaneShellTransformParams params = {};
	params.stage = "vertex";
	params.sources = const_cast<const char**>(sources.data());
	params.names = const_cast<const char**>(names.data());
	params.userData = record.userData;
	// Taken from the sources alone, so names must have the same length.
	params.count = (uint32_t)sources.size();
	const char** pieces = record.begin(&params, workspace.data(), nullptr);
	std::vector<std::string> result;
	for (size_t i = 0; i < sources.size(); i++)
	{
		// Copied before finish runs, so the results do not depend on what it does with the pieces.
		result.push_back(pieces[i]);
	}
	record.finish(workspace.data(), nullptr);
	return result;
}

std::string Rewrite(ShellTransformRules::Piece piece, const std::string& text)
{
	return ShellTransformRules::Apply(piece, text);
}

std::string Repeat(const std::string& text, int count)
{
	std::string result;
	for (int i = 0; i < count; i++)
	{
		result += text;
	}
	return result;
}

TEST(ShellTransformRules, RulesRewriteOnePiece)
{
	struct Case
	{
		const char* name;
		std::vector<ShellTransformRules::Rule> insertAfter;
		std::vector<ShellTransformRules::Rule> replace;
		std::string text;
		std::string expected;
	};
	const std::string tooMany = ShellTransformRules::kTooManyLoops;
	// In the two runaway cases the marker stands where the next match would be. An empty find text
	// matches at the front, so the marker precedes the ten Zs. Replacing "a" with "ba" pushes the
	// match one place right per round, so it follows 99 b's.
	const std::vector<Case> cases =
		{
			{"insert after an absent text", {{"missing", "X", 0}}, {}, "abc", "abc"},
			{"insert with an empty find text", {{"", "// top\n", 0}}, {}, "abc", "// top\nabc"},
			{"insert after the first occurrence", {{"b", "X", 0}}, {}, "abcb", "abXcb"},
			{"replace every occurrence", {}, {{"foo", "bar", 0}}, "foo foo foo", "bar bar bar"},
			{"replace with an empty find text", {}, {{"", "Z", 0}}, "abc", tooMany + Repeat("Z", 10) + "abc"},
			{"replacement that recreates its find text", {}, {{"a", "ba", 0}}, "a", Repeat("b", 99) + tooMany},
			{"replace without an occurrence", {}, {{"x", "y", 0}}, "abc", "abc"},
		};
	for (const Case& entry : cases)
	{
		EXPECT_EQ(entry.expected, Rewrite({"vertexSource", entry.insertAfter, entry.replace}, entry.text)) << entry.name;
	}
}

TEST(ShellTransformRules, RulesAreOrderedByPriority)
{
	std::vector<ShellTransformRules::Rule> rules;
	// Added with priorities 5, -1 and 2, the rules must end up as -1, 2, 5: the lowest comes
	// first.
	ShellTransformRules::AddRule(rules, {"a", "1", 5});
	ShellTransformRules::AddRule(rules, {"b", "2", -1});
	ShellTransformRules::AddRule(rules, {"c", "3", 2});
	ASSERT_EQ(3u, rules.size());
	EXPECT_EQ("b", rules[0].find);
	EXPECT_EQ("c", rules[1].find);
	EXPECT_EQ("a", rules[2].find);
}

TEST(ShellTransformRules, EntriesApplyInTurnToTheirPieces)
{
	ShellTransformRules rules;
	// "vertexSource" gets two separate entries with another piece between them. "position" becomes
	// "pos" and then "where"; in the opposite order the result would be "whereition".
	ShellTransformRules::AddRule(rules.AddPiece("vertexSource").replace, {"position", "pos", 0});
	ShellTransformRules::AddRule(rules.AddPiece("header").insertAfter, {"", "#define A 1\n", 0});
	ShellTransformRules::AddRule(rules.AddPiece("vertexSource").replace, {"pos", "where", 0});

	const std::vector<std::string> result = Transform(rules,
		{"header", "highpSupport", "vertexSource"},
		{"#version 100\n", "#define FRAGMENT_SHADER_SUPPORTS_HIGHP 1\n", "vec2 position;"});
	EXPECT_EQ("#define A 1\n#version 100\n", result[0]);
	// No entry names highpSupport, so its text passes through unchanged.
	EXPECT_EQ("#define FRAGMENT_SHADER_SUPPORTS_HIGHP 1\n", result[1]);
	EXPECT_EQ("vec2 where;", result[2]) << "the second entry works on the output of the first";

	// Three entries give 16 + 8 * 3 = 40 bytes; the two for "vertexSource" count separately.
	EXPECT_EQ(16u + 8u * 3u, rules.MakeRecord().workspaceSize);
	const std::vector<std::string> untouched = Transform(rules, {"fragmentSource"}, {"void main(){}"});
	EXPECT_EQ("void main(){}", untouched[0]);
	EXPECT_TRUE(Transform(rules, {}, {}).empty());
	// An empty table still asks for 24 bytes, as much as the formula gives for one entry.
	EXPECT_EQ(24u, ShellTransformRules().MakeRecord().workspaceSize);
}

} // namespace

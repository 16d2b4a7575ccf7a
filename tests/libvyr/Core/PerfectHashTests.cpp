// The key lookup of property tables: every key list of the engine's tables builds a
// collision-free table from its starting parameters and finds each of its keys.

#include "Core/Vyr_PerfectHash.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// One table's keys with the values its construction starts from. A key's position in the list is
// the index that Lookup must return for it, so reordering keys changes the expected results.
struct KeyList
{
	const char* name;
	std::vector<const char*> keys;
	// This and the sample length are only where construction starts; a table may settle on other
	// values, as the one-key table below does when given 5 and 9.
	uint32_t seedIndex;
	uint32_t sampleLength;
};

// A trailing "#" is a mark on the key and not part of its text: "stageBounds#" is found as
// "stageBounds". Marks can differ between lists, as with "width#" in the line read list and
// "width" in the line write list.
const KeyList kLists[] = {
	{"display object read", {"translate", "scale", "rotate", "getParent", "setReferencePoint", "removeSelf", "localToContent", "contentToLocal", "stageBounds#", "stageWidth#", "stageHeight#", "numChildren#", "length#", "isVisible", "isHitTestable", "alpha", "parent", "stage", "x", "y", "anchorX", "anchorY", "contentBounds", "contentWidth", "contentHeight", "toFront", "toBack", "setMask", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "isHitTestMasked", "_setHasListener"}, 33, 15},
	{"display object write", {"isVisible", "isHitTestable", "alpha", "parent", "stage", "x", "y", "anchorX", "anchorY", "stageBounds", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "isHitTestMasked"}, 12, 6},
	{"display object value", {"xOrigin#", "yOrigin#", "xScale", "yScale", "rotation", "width", "height", "stageWidth#", "stageHeight#"}, 2, 3},
	{"group read", {"insert", "remove", "numChildren", "anchorChildren"}, 0, 1},
	{"stage read", {"setFocus"}, 0, 1},
	{"line read", {"setColor#", "setStrokeColor", "setStroke", "append", "blendMode", "width#", "strokeWidth", "stroke", "anchorSegments", "setStrokeVertexColor", "strokeVertexCount", "extendedData"}, 20, 2},
	{"line write", {"setColor", "setStrokeColor", "setStroke", "append", "blendMode", "width", "strokeWidth", "stroke", "anchorSegments", "strokeVertexCount", "setStrokeVertexColor", "strokeExtension"}, 3, 3},
	{"shape read", {"path", "fill", "stroke", "blendMode", "setFillColor", "setStrokeColor", "strokeWidth", "innerstrokeWidth", "setFillVertexColor", "fillVertexCount", "setStrokeVertexColor", "strokeVertexCount", "fillExtendedData", "strokeExtendedData"}, 19, 2},
	{"shape write", {"fill", "stroke", "blendMode", "strokeWidth", "innerStrokeWidth", "fillExtension", "strokeExtension"}, 10, 2},
	{"text read", {"text", "size", "setMask", "setTextColor#", "baselineOffset"}, 2, 2},
	{"text write", {"text", "size"}, 0, 1},
	{"embossed text read", {"setText", "setSize", "setEmbossColor", "setTextColor", "setFillColor"}, 4, 9},
	{"sprite read", {"timeScale", "frame", "numFrames", "isPlaying", "sequence", "play", "pause", "setSequence", "setFrame", "useFrameForAnchors"}, 25, 7},
	{"sprite write", {"timeScale", "frame", "numFrames", "isPlaying", "sequence"}, 1, 1},
	{"emitter", {"absolutePosition", "gravityx", "gravityy", "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue", "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha", "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha", "startParticleSize", "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance", "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance", "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "speed", "speedVariance", "emissionRateInParticlesPerSeconds", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance", "sourcePositionVariancex", "sourcePositionVariancey", "angle", "angleVariance", "particleLifespan", "particleLifespanVariance", "duration", "maxParticles", "start", "stop", "pause", "state"}, 12, 14},
	{"particle system", {"particleDensity", "particleRadius", "particleDamping", "particleStrictContactCheck", "particleMaxCount", "particleGravityScale", "particleDestructionByAge", "particlePaused", "imageRadius", "particleMass", "particleCount", "applyForce", "applyLinearImpulse", "createGroup", "createParticle", "destroyParticles", "queryRegion", "rayCast"}, 28, 2},
	{"snapshot", {"group", "invalidate", "textureFilter", "textureWrapX", "textureWrapY", "clearColor", "canvas", "canvasMode"}, 6, 1},
};

// Gives the spelling under which a key is looked up, by dropping one trailing punctuation
// character: "length#" becomes "length". Only the last character is examined, so the leading
// underscore of "_setHasListener" stays.
std::string Plain(const char* key)
{
	std::string plain(key);
	// The empty check comes first because back() on an empty string is undefined, and the cast is
	// needed because ispunct is undefined for negative values.
	if (!plain.empty() && std::ispunct(static_cast<unsigned char>(plain.back())))
	{
		plain.pop_back();
	}
	return plain;
}

TEST(PerfectHash, EveryKeyListBuildsAndFindsEachKeyAtItsIndex)
{
	for (const KeyList& list : kLists)
	{
		Vyr::PerfectHash hash(nullptr, list.keys.data(), uint32_t(list.keys.size()), list.seedIndex, list.sampleLength);
		// A table that failed to build has nothing to look up, so the test stops here and names
		// the list.
		ASSERT_TRUE(hash.IsBuilt()) << list.name;
		EXPECT_LE(hash.GetSlotCount(), 254u) << list.name;
		for (size_t i = 0; i < list.keys.size(); ++i)
		{
			std::string plain = Plain(list.keys[i]);
			// The lookup text lives in a fresh string, so its address differs from that of the key
			// in the list and a match has to come from the characters.
			EXPECT_EQ(int(i), hash.Lookup(plain.c_str())) << list.name << ": " << plain;
			// True only for marked keys, since this compares contents and not addresses.
			if (plain != list.keys[i])
			{
				// Lookup keys are not trimmed: the marked spelling is unknown.
				EXPECT_EQ(-1, hash.Lookup(list.keys[i])) << list.name << ": " << list.keys[i];
			}
		}
		// Near misses as well as strangers: "X" differs from "x" only in case, "parentx" extends
		// "parent", and the long word has 40 characters where the longest key has 33. A word added
		// here must be absent from all the lists, because each list is tried with it.
		for (const char* unknown : {"", "_properties", "X", "thisKeyIsLongerThanAnyKeyInAnyOfTheLists", "parentx"})
		{
			EXPECT_EQ(-1, hash.Lookup(unknown)) << list.name << ": " << unknown;
		}
		// Null is a permitted argument and counts as an unknown key.
		EXPECT_EQ(-1, hash.Lookup(nullptr)) << list.name;
	}
}

TEST(PerfectHash, OneKeyHasOneSlot)
{
	const char* const keys[] = {"setFocus"};
	// With one key there is nothing to tell apart, so the given 5 and 9 are replaced by 0 and 1
	// and a single slot is enough.
	Vyr::PerfectHash hash(nullptr, keys, 1, 5, 9);
	EXPECT_EQ(1u, hash.GetSlotCount());
	EXPECT_EQ(0u, hash.GetSeedIndex());
	EXPECT_EQ(1u, hash.GetSampleLength());
	EXPECT_EQ(0, hash.Lookup("setFocus"));
	// Every text falls into the only slot, so this miss shows that the stored key is compared in
	// full and the slot alone is not trusted.
	EXPECT_EQ(-1, hash.Lookup("setFocu"));
	EXPECT_EQ(-1, hash.Lookup(""));
}

TEST(PerfectHash, TheSkipStartsSamplingWhereKeysFirstDiffer)
{
	const char* const keys[] = {"maskScaleX", "maskScaleY", "stageBounds#"};
	Vyr::PerfectHash hash(nullptr, keys, 3, 0, 1);
	// "maskScaleX" and "maskScaleY" share the nine characters "maskScale" and first differ at
	// index 9. There the three keys hold 'X', 'Y' and 'd', so a sample of one character separates
	// them.
	EXPECT_EQ(9u, hash.GetSkip());
	EXPECT_EQ(0, hash.Lookup("maskScaleX"));
	EXPECT_EQ(1, hash.Lookup("maskScaleY"));
	EXPECT_EQ(2, hash.Lookup("stageBounds"));
	EXPECT_EQ(-1, hash.Lookup("stageBounds#"));
	// Shares the skipped nine characters with two keys, so the miss depends on the last character.
	EXPECT_EQ(-1, hash.Lookup("maskScaleZ"));
}

TEST(PerfectHash, ALookupAnswersForTheTextNotForTheAddressLastSeenThere)
{
	// A collected Lua string's address is reused by the next string made.
	const char* const keys[] = {"x", "y", "anchorX", "anchorY"};
	Vyr::PerfectHash hash(nullptr, keys, 4, 0, 1);
	// A text and its expected index, or -1. The order of the cases matters, because each lookup
	// meets what the earlier ones left behind: "anchor" misses twice, and then "anchorX", which
	// begins with it, must still give 2.
	struct Case
	{
		const char* text;
		int index;
	};
	// Misses are remembered by their text: repeated, then followed at the same address by a
	// key, and past the remembered length (15 characters).
	const Case kCases[] = {{"x", 0}, {"x", 0}, {"y", 1}, {"anchorY", 3}, {"anchorY", 3}, {"anchorZ", -1}, {"x", 0},
		{"", -1}, {"anchorX", 2}, {"anchor", -1}, {"anchor", -1}, {"anchorX", 2}, {"rotation", -1}, {"rotation", -1},
		{"y", 1}, {"anchorXanchorXanchorX", -1}, {"anchorXanchorXanchorX", -1}, {"anchorY", 3},
		{"fifteen letters", -1}, {"fifteen letters", -1}, {"x", 0}};
	// Every case is copied into this one buffer, so the address never changes while the text does.
	// Its 32 bytes hold the longest case, 21 characters and the terminator; a longer case needs a
	// larger buffer.
	char buffer[32];
	for (const Case& c : kCases)
	{
		std::strcpy(buffer, c.text);
		EXPECT_EQ(c.index, hash.Lookup(buffer)) << c.text;
	}
}

TEST(PerfectHash, AKeyThatMissedOneTableIsFoundInAnother)
{
	// "rotation" is missing here but has index 2 in the other table, so a miss remembered without
	// regard to the table would hide it there.
	const char* const shapeKeys[] = {"fill", "stroke"};
	const char* const objectKeys[] = {"x", "y", "rotation"};
	Vyr::PerfectHash shape(nullptr, shapeKeys, 2, 0, 1);
	// From the second round on, lookups begin with misses left by the round before, while the two
	// inner tables are built anew.
	for (int frame = 0; frame < 3; frame++)
	{
		EXPECT_EQ(-1, shape.Lookup("rotation"));
		Vyr::PerfectHash object(nullptr, objectKeys, 3, 0, 1);
		EXPECT_EQ(2, object.Lookup("rotation"));
		// This miss on "fill" comes just before a new table that does contain it at index 0.
		EXPECT_EQ(-1, object.Lookup("fill"));
		// A table made where the last one stood does not inherit its misses.
		Vyr::PerfectHash later(nullptr, shapeKeys, 2, 0, 1);
		EXPECT_EQ(0, later.Lookup("fill"));
	}
}

// A string's tag byte, set by the first tagged look-up of its text in any table, answers in
// every table what the text does, also for a table made after the byte was set; texts of no
// table keep a byte that no table trusts.
TEST(PerfectHash, ATaggedLookupAnswersAsTheTextInEveryTable)
{
	// "fill" is in both tables, at index 0 here and 3 in the other, so a tag byte must not carry
	// one table's index over to the other.
	const char* const shapeKeys[] = {"fill", "stroke", "stageBounds#"};
	const char* const objectKeys[] = {"x", "y", "rotation", "fill"};
	Vyr::PerfectHash shape(nullptr, shapeKeys, 3, 0, 1);
	// Besides keys of either table, the list holds the marked spelling of a key, the empty string,
	// and texts that begin with a key, such as "xy" and "fillExtension".
	const char* const texts[] = {"x", "y", "fill", "stroke", "rotation", "stageBounds", "stageBounds#", "", "xy",
		"not a key of any table", "fillExtension"};
	// One byte per text, starting at zero for not yet tagged. The caller owns the bytes and keeps
	// each with its text; a byte used with a different text would answer for the wrong string.
	std::vector<uint8_t> tags(sizeof(texts) / sizeof(texts[0]), 0);
	// The first round sets the bytes, and the second looks up with bytes already set, against a
	// rebuilt object table.
	for (int round = 0; round < 2; ++round)
	{
		Vyr::PerfectHash object(nullptr, objectKeys, 4, 0, 1);
		for (size_t i = 0; i < tags.size(); ++i)
		{
			SCOPED_TRACE(texts[i]);
			EXPECT_EQ(shape.Lookup(texts[i]), shape.Lookup(texts[i], &tags[i]));
			// The same byte goes to both tables, and the untagged lookup supplies the expected
			// answer.
			EXPECT_EQ(object.Lookup(texts[i]), object.Lookup(texts[i], &tags[i]));
			// Texts that no table knows get a nonzero byte too.
			EXPECT_NE(0, tags[i]);
		}
	}
	// The middle key was unknown to both earlier tables, so its byte was set by misses before this
	// table existed.
	const char* const laterKeys[] = {"rotation", "not a key of any table", "x"};
	Vyr::PerfectHash later(nullptr, laterKeys, 3, 0, 1);
	for (size_t i = 0; i < tags.size(); ++i)
	{
		SCOPED_TRACE(texts[i]);
		EXPECT_EQ(later.Lookup(texts[i]), later.Lookup(texts[i], &tags[i]));
	}
	// States the index outright, since the comparison above would also hold if both lookups
	// missed.
	EXPECT_EQ(1, later.Lookup("not a key of any table"));
}

} // namespace

// Reads the input as a script that hands the engine's Lua-facing readers their tables: meshes,
// polygons, lines, image sheets, sprite sequences and emitters, with numbers at the edges of every
// range, wrong types and nested tables. The script is generated from the input, run in a game on
// the recording renderer, and a frame is drawn after it; errors raised to the script are fine.
#include "libvyr/Display/DisplayFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// Turns fuzz input into pieces of Lua source text. Each method draws its choices from the provider
// that the caller shares with it, so the provider must outlive the writer.
class ScriptWriter
{
public:
	explicit ScriptWriter(FuzzedDataProvider& input) :
		in_(input)
	{
	}

	std::string Number()
	{
		// These are pasted in as Lua expressions, so 1/0, -1/0 and 0/0 reach the readers as
		// infinities and NaN. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
		static const char* const edges[] = {"0", "1", "-1", "0.5", "2", "3", "4", "7", "16", "100", "1e9", "-1e9",
			"2147483647", "2147483648", "-2147483648", "4294967296", "65535", "65536", "9007199254740993",
			"-9223372036854775808", "9223372036854775807", "1e300", "-1e300", "1/0", "-1/0", "0/0", "1e-300"};
		if (in_.ConsumeBool())
		{
			return std::to_string(in_.ConsumeIntegralInRange<int>(-64, 64));
		}
		return edges[in_.ConsumeIntegralInRange<std::size_t>(0, sizeof edges / sizeof *edges - 1)];
	}

	std::string Word()
	{
		// Words carry their own quotes because they become string literals in the script; the keys
		// below are bare, as a table constructor wants them.
		static const char* const words[] = {"'indexed'", "'strip'", "'fan'", "'triangles'", "'forward'", "'bounce'",
			"'sheet.png'", "'missing.png'", "''", "'x'", "'../sheet.png'", "'add'", "'multiply'", "'normal'",
			"'screen'", "'radial'", "'gravity'"};
		return words[in_.ConsumeIntegralInRange<std::size_t>(0, sizeof words / sizeof *words - 1)];
	}

	std::string Key()
	{
		static const char* const keys[] = {"mode", "vertices", "indices", "uvs", "zeroBasedIndices", "width", "height",
			"numFrames", "frames", "x", "y", "sheetContentWidth", "sheetContentHeight", "border", "name", "start",
			"count", "time", "loopCount", "loopDirection", "sheet", "maxParticles", "particleLifespan", "emitterType",
			"absolutePosition", "blendFuncSource", "blendFuncDestination", "textureFileName", "startParticleSize",
			"finishParticleSize", "angle", "speed", "duration", "sourceX", "sourceY", "sourceWidth", "sourceHeight",
			"startColorRed", "gravityx", "gravityy", "radialAcceleration", "maxRadius", "minRadius",
			"rotatePerSecond", "textureImageData"};
		return keys[in_.ConsumeIntegralInRange<std::size_t>(0, sizeof keys / sizeof *keys - 1)];
	}

	std::string Value(int depth)
	{
		// At depth 0 only cases 0 to 3 can come up and none of them nests, so the recursion ends:
		// Table(2) may hold an Array(1), that an Array(0), and that only plain values.
		switch (in_.ConsumeIntegralInRange<int>(0, depth > 0 ? 5 : 3))
		{
		case 0:
		case 1:
			return Number();
		case 2:
			return Word();
		case 3:
			return in_.ConsumeBool() ? "true" : "nil";
		case 4:
			return Array(depth - 1);
		default:
			return Table(depth - 1);
		}
	}

	// A list of mostly numbers, as vertices and indices are.
	std::string Array(int depth)
	{
		std::string out = "{";
		const int count = in_.ConsumeIntegralInRange<int>(0, 24);
		// An exhausted provider keeps returning the lowest value of a range, so without the byte
		// check the rest of the list would fill up with "0".
		for (int i = 0; i < count && in_.remaining_bytes() > 0; ++i)
		{
			out += (in_.ConsumeIntegralInRange<int>(0, 9) < 8 ? Number() : Value(depth)) + ",";
		}
		return out + "}";
	}

	std::string Table(int depth)
	{
		std::string out = "{";
		const int count = in_.ConsumeIntegralInRange<int>(0, 8);
		for (int i = 0; i < count && in_.remaining_bytes() > 0; ++i)
		{
			out += Key() + "=" + Value(depth) + ",";
		}
		return out + "}";
	}

	std::string Call()
	{
		// Both numbers are drawn before the case is chosen, so they use up input even for calls
		// that ignore them.
		const std::string n1 = Number(), n2 = Number();
		switch (in_.ConsumeIntegralInRange<int>(0, 8))
		{
		case 0:
			return "display.newMesh(" + n1 + "," + n2 + "," + Table(2) + ")";
		case 1:
			return "display.newMesh(" + Table(2) + ")";
		case 2:
			return "display.newPolygon(" + n1 + "," + n2 + "," + Array(1) + ")";
		case 3:
		{
			std::string line = "local l = display.newLine(" + n1 + "," + n2 + "," + Number() + "," + Number() + ")";
			return line + " l:append(" + Number() + "," + Number() + "," + Number() + ") l.strokeWidth = " + Number();
		}
		case 4:
			// sheet is a global of the script, so a later call made from the same input can build
			// a sprite on it.
			return "sheet = graphics.newImageSheet(" + Word() + "," + Table(2) + ")";
		case 5:
			// Without an earlier sheet the sprite gets a valid one: four frames of 4 by 4 fit the
			// 16 by 16 bitmap that game() supplies.
			return "display.newSprite(sheet or graphics.newImageSheet('sheet.png', { width = 4, height = 4, numFrames = 4 }), " +
				(in_.ConsumeBool() ? Table(2) : "{" + Table(1) + "," + Table(1) + "}") + "):play()";
		case 6:
			return "display.newEmitter(" + Table(1) + ")";
		case 7:
			// Starts from a valid triangle so that the random values reach update and setVertex
			// instead of failing in newMesh.
			return "local m = display.newMesh(0, 0, { mode = 'indexed', vertices = { 0, 0, 10, 0, 0, 10 }, indices = { 1, 2, 3 } })"
				   " m.path:update(" +
				Table(2) + ") m.path:setVertex(" + Number() + "," + Number() + "," + Number() + ")";
		default:
			return "local p = display.newPolygon(0, 0, { 0, 0, 10, 0, 0, 10 }) p.path.x1 = " + Number() +
				" p:setFillColor(" + Number() + ")";
		}
	}

private:
	FuzzedDataProvider& in_;
};

VyrTest::DisplayGame& game()
{
	// Made on the first call and kept for the whole process, so each input has to leave the game
	// clean for the next one.
	static auto* instance = []
	{
		auto* made = new VyrTest::DisplayGame("application = { content = { width = 320, height = 480 } }");
		// Every bitmap request gets the same opaque white picture whatever its path, so the
		// contents of sheet.png below do not matter.
		made->platform->makeBitmap = [](const char*, bool) -> Vyr::PlatformBitmap*
		{
			auto* bitmap = new Vyr::BufferBitmap(nullptr, 16, 16, Vyr::PlatformBitmap::kRGBA);
			std::memset(bitmap->WriteAccess(), 0xFF, 16 * 16 * 4);
			return bitmap;
		};
		std::ofstream(made->PathFor("sheet.png")) << "image";
		return made;
	}();
	return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider input(data, size);
	ScriptWriter writer(input);
	std::string script = "sheet = nil\n";
	for (int i = 0; i < 4 && input.remaining_bytes() > 0; ++i)
	{
		// Each call has its own pcall, so an error in one does not keep the following ones from
		// running.
		script += "pcall(function() " + writer.Call() + " end)\n";
	}
	VyrTest::DisplayGame& host = game();
	host.Run(script.c_str());
	(*host.runtime)();
	// Goes from the last child to the first because removeSelf shrinks the stage while the loop
	// runs. Clearing sheet lets the collection free it too.
	host.Run("local stage = display.getCurrentStage() for i = stage.numChildren, 1, -1 do stage[i]:removeSelf() end "
			 "sheet = nil collectgarbage()");
	host.log.clear();
	return 0;
}

// 1,000 extension circles whose callbacks do nothing beside 1,000 plain circles, in one game
// on the headless host: the two sets take turns being shown, every circle moving each frame,
// and the wall time of a frame is compared.

#include "GameRuntime.h"

#include "orvane/OrvaneObjects.h"

#include "lua.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kFrames = 200;
constexpr int kRounds = 4;

void Nothing() {}

// A record with empty callbacks for every operation a circle wraps.
std::vector<OrvaneObjectsMethod> EmptyMethods()
{
	std::vector<OrvaneObjectsMethod> nodes(kOrvaneObjectsMethodOnBecomingOnscreen);
	for (size_t i = 0; i < nodes.size(); ++i)
	{
		OrvaneObjectsMethod& node = nodes[i];
		node = OrvaneObjectsMethod();
		node.methodId = uint16_t(i + 1);
		node.next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
		// Every payload starts with its first callback; the plain and the answer ones
		// have an after callback next.
		node.plain.before = &Nothing;
		if (node.methodId != kOrvaneObjectsMethodSendMessage && node.methodId != kOrvaneObjectsMethodFinalize &&
			node.methodId != kOrvaneObjectsMethodCreate)
		{
			node.plain.after = &Nothing;
		}
		// A before callback that answers nothing leaves the answer to the engine.
		if (node.methodId == kOrvaneObjectsMethodCanCull || node.methodId == kOrvaneObjectsMethodCanHitTest ||
			node.methodId == kOrvaneObjectsMethodHitTest || node.methodId == kOrvaneObjectsMethodUpdateTransform)
		{
			node.answer.earlyReturnValue = 1;
		}
	}
	return nodes;
}

int gStream = -1;

int PushCircle(lua_State* L)
{
	OrvaneObjectsStream stream = {};
	stream.reference = gStream;
	stream.isReference = 1;
	return OrvaneObjectsPushCircle(L, nullptr, &stream);
}

const char kScene[] = R"(
	plain, extension = display.newGroup(), display.newGroup()
	for i = 0, 999 do
		local x, y = 10 + (i % 40) * 25, 10 + math.floor(i / 40) * 25
		display.newCircle(plain, x, y, 8):setFillColor(0.2, 0.6, 1)
		pushCircle(extension, x, y, 8):setFillColor(1, 0.5, 0.2)
	end
	local dx = 0.5
	Runtime:addEventListener("enterFrame", function()
		dx = -dx
		local group = plain.isVisible and plain or extension
		for i = 1, group.numChildren do
			local circle = group[i]
			circle.x = circle.x + dx
		end
	end)
	function show(which)
		plain.isVisible = which == "plain"
		extension.isVisible = which == "extension"
	end
)";

// Milliseconds a frame while the named set is shown.
double Measure(Vyr::Runtime& runtime, const char* which)
{
	lua_State* L = runtime.L();
	lua_getglobal(L, "show");
	lua_pushstring(L, which);
	lua_call(L, 1, 0);
	// Settles the change of sets before timing.
	runtime();
	runtime();
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kFrames; i++)
	{
		runtime();
	}
	const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
	return elapsed.count() / kFrames;
}

} // namespace

int main()
{
	std::string error;
	// Never terminated: Mesa leaks a block when its display is.
	static Vyr::EGLHost* host = Vyr::EGLHost::Create(1024, 1024, error).release();
	if (!host)
	{
		fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
		return 1;
	}
	char folderTemplate[] = "/tmp/vyr-extension-bench-XXXXXX";
	const std::string folder = mkdtemp(folderTemplate);
	std::ofstream(folder + "/config.lua") << "application = { content = { width = 1024, height = 1024, fps = 60 } }";
	std::ofstream(folder + "/main.lua") << kScene;
	{
		VyrBench::HeadlessGame game(*host, folder);
		Vyr::Runtime& runtime = game.runtime;
		runtime.SetProperty(Vyr::Runtime::kNoInitialFrameProperty, true);
		if (!game.Load())
		{
			fprintf(stderr, "the game did not load\n");
			std::filesystem::remove_all(folder);
			return 1;
		}
		const std::vector<OrvaneObjectsMethod> methods = EmptyMethods();
		gStream = OrvaneObjectsBuildMethodStream(runtime.L(), methods.data());
		lua_register(runtime.L(), "pushCircle", PushCircle);
		runtime.BeginRunLoop();
		// The first frame runs main, which builds the scene.
		runtime();
		printf("1,000 moving circles, %d frames a turn; the machine has %u cores\n", kFrames,
			std::thread::hardware_concurrency());
		for (int round = 1; round <= kRounds; round++)
		{
			const double plain = Measure(runtime, "plain");
			const double extension = Measure(runtime, "extension");
			printf("round %d: plain circles %.3f ms a frame, extension circles with empty callbacks %.3f ms, "
				   "ratio %.2fx (goal: at most 1.2x)\n",
				round, plain, extension, extension / plain);
		}
	}
	std::filesystem::remove_all(folder);
	return 0;
}

// patterns: the pattern-puzzle app. The engine runs the Lua game (by default the sample in
// samples/patterns) with the bridge plug-in linked in; the game opens the menus, which the
// presenter puts up over the game's window, and the menus send the chosen pattern back.
// The levels come from a container folder (by default the one generated beside the program),
// or, with --cloud-url, from a running cloud-server.

#include "Vyr_ControllerGate.h"
#include "Vyr_PatternsMenu.h"

#include "Core/Vyr_Log.h"
#include "Vyr_AppOrvaneDelegate.h"
#include "Vyr_CommunicationDelegate.h"
#include "Vyr_Player.h"
#include "Vyr_PlayerOptions.h"
#include "Vyr_Version.h"
#include "linux/Network/Vyr_NetworkChangeMonitor.h"
#include "linux/Network/Vyr_Reachability.h"
#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "BridgeMessage.h"
#include "Bundle.h"
#include "Container.h"
#include "Fonts.h"
#include "FolderDatabase.h"
#include "GameLevelAssetsProvider.h"
#include "Host.h"
#include "HttpDatabase.h"
#include "MainQueue.h"
#include "MenuDocuments.h"
#include "NetworkAvailability.h"
#include "NotificationCenter.h"
#include "TaskPool.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern "C" int luaopen_plugin_nativeGameCommunication(struct lua_State* L);

namespace
{

namespace fs = std::filesystem;

const char kUsage[] = "Usage: patterns [--levels FOLDER | --cloud-url URL] [player options] [GAME]\n"
					  "Runs the pattern-puzzle app: the game in GAME (default: the sample game) with the\n"
					  "menus over it.\n"
					  "\n"
					  "  --levels FOLDER    read the levels from FOLDER/container and ship FOLDER/bundle\n"
					  "                     (default: the levels generated beside this program)\n"
					  "  --cloud-url URL    fetch the levels from a running cloud-server at URL, for\n"
					  "                     example http://127.0.0.1:8123 (the bundle still comes from\n"
					  "                     --levels)\n"
					  "\n"
					  "Without --size the screen (or the window) is the device's, in points: 390x844\n"
					  "for the phone, 820x1180 for the tablet.\n"
					  "\n"
					  "The player's own options follow; see orvane --help.\n";

fs::path ProgramFolder()
{
	std::error_code error;
	const fs::path executable = fs::read_symlink("/proc/self/exe", error);
	return error ? fs::current_path() : executable.parent_path();
}

// The device's screen in points, which the menus are laid out in.
void DeviceScreen(const std::string& device, int& width, int& height)
{
	const bool tablet = device == "tablet";
	width = tablet ? 820 : 390;
	height = tablet ? 1180 : 844;
}

// Draws the menu host's picture (premultiplied, top row first) over a read-back frame (rows from the bottom
// up), as the window's overlay does.
void DrawOver(const std::vector<std::uint8_t>& over, int width, int height, std::vector<unsigned char>& frame)
{
	const std::size_t stride = std::size_t(width) * 4;
	for (int y = 0; y < height; ++y)
	{
		const std::uint8_t* source = over.data() + std::size_t(y) * stride;
		unsigned char* target = frame.data() + std::size_t(height - 1 - y) * stride;
		for (std::size_t i = 0; i < stride; i += 4)
		{
			const unsigned keep = 255u - source[i + 3];
			for (std::size_t c = 0; c < 4; ++c)
			{
				target[i + c] = static_cast<unsigned char>(source[i + c] + (target[i + c] * keep + 127) / 255);
			}
		}
	}
}

// True once no task runs, within the limit; downloads queued meanwhile are cancelled too.
bool EndBackgroundWork(std::chrono::steady_clock::duration limit)
{
	const auto cloud = GameLevelAssetsProvider::shared()->cloud();
	// A transfer under way is aborted too; its partial file is never recorded.
	if (const auto& database = cloud->database())
	{
		database->stopTransfers();
	}
	const auto end = std::chrono::steady_clock::now() + limit;
	do
	{
		while (const auto waiting = cloud->queueManager().nextRequest())
		{
			cloud->cancelRequest(waiting->id);
		}
		if (Kit::TaskPool::shared()->waitIdle(std::chrono::milliseconds(20)))
		{
			return true;
		}
	} while (std::chrono::steady_clock::now() < end);
	return false;
}

bool IsWebAddress(const std::string& url)
{
	return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Whether a server answers connections at the host and port of a web address. A cloud server on this
// machine is the menus' whole network: while it is down they show their offline state.
bool ServerListens(const std::string& url)
{
	const bool secure = url.rfind("https://", 0) == 0;
	std::string rest = url.substr(url.find("://") + 3);
	rest = rest.substr(0, rest.find('/'));
	std::string host = rest, port = secure ? "443" : "80";
	if (!rest.empty() && rest.front() == '[')
	{
		const auto close = rest.find(']');
		host = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
		if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == ':')
		{
			port = rest.substr(close + 2);
		}
	}
	else if (const auto colon = rest.rfind(':'); colon != std::string::npos)
	{
		host = rest.substr(0, colon);
		port = rest.substr(colon + 1);
	}
	addrinfo hints{};
	hints.ai_socktype = SOCK_STREAM;
	addrinfo* found = nullptr;
	if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
	{
		return false;
	}
	bool listens = false;
	for (const addrinfo* at = found; at && !listens; at = at->ai_next)
	{
		const int socket = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
		if (socket < 0)
		{
			continue;
		}
		if (connect(socket, at->ai_addr, at->ai_addrlen) == 0)
		{
			listens = true;
		}
		else if (errno == EINPROGRESS)
		{
			// On this machine the answer comes at once; a short wait keeps a frame from stalling.
			pollfd wait{socket, POLLOUT, 0};
			int failure = 0;
			socklen_t length = sizeof failure;
			listens = poll(&wait, 1, 50) == 1 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
		}
		close(socket);
	}
	freeaddrinfo(found);
	return listens;
}

} // namespace

int main(int argc, char* argv[])
{
	// Keeps the bridge's opener in the program, where require finds it.
	static volatile auto sOpener = &luaopen_plugin_nativeGameCommunication;
	(void)sOpener;

	fs::path levels = ProgramFolder() / "patterns-levels";
	std::string cloudURL;
	std::vector<const char*> arguments{argv[0]};
	for (int i = 1; i < argc; ++i)
	{
		const bool levelsOption = std::strcmp(argv[i], "--levels") == 0;
		if (levelsOption || std::strcmp(argv[i], "--cloud-url") == 0)
		{
			if (i + 1 >= argc)
			{
				std::fprintf(stderr, "patterns: %s needs a value\n\n%s", argv[i], kUsage);
				return 2;
			}
			if (levelsOption)
			{
				levels = argv[++i];
			}
			else
			{
				cloudURL = argv[++i];
			}
			continue;
		}
		arguments.push_back(argv[i]);
	}
	Vyr::PlayerOptions options;
	std::string error;
	if (!options.Parse(int(arguments.size()), arguments.data(), error) && options.gamePath.empty() &&
		error == "no game folder given")
	{
		options = {};
		arguments.push_back(PATTERNS_SAMPLE_GAME);
		error.clear();
		options.Parse(int(arguments.size()), arguments.data(), error);
	}
	if (!error.empty())
	{
		std::fprintf(stderr, "patterns: %s\n\n%s", error.c_str(), kUsage);
		return 2;
	}
	if (options.help)
	{
		std::fputs(kUsage, stdout);
		return 0;
	}
	if (options.version)
	{
		std::printf("patterns %s\n", VYR_VERSION);
		return 0;
	}
	if (options.width <= 0 || options.height <= 0)
	{
		DeviceScreen(options.device, options.width, options.height);
	}
	if (!cloudURL.empty() && !IsWebAddress(cloudURL))
	{
		std::fprintf(stderr, "patterns: --cloud-url needs an http:// or https:// address, not '%s'\n", cloudURL.c_str());
		return 2;
	}
	std::error_code missing;
	if (!fs::is_directory(levels / "bundle", missing) || (cloudURL.empty() && !fs::is_directory(levels / "container", missing)))
	{
		Vyr_Log("ERROR: '%s' holds no levels (a container and a bundle folder)", levels.c_str());
		return 1;
	}

	// Where the levels come from: the folder, or the server, for every container the menus open.
	const fs::path container = levels / "container";
	Cloud::Container::setDatabaseFactory(
		[container, cloudURL](const std::string&) -> std::shared_ptr<Cloud::PublicDatabase>
		{
			if (!cloudURL.empty())
			{
				Cloud::HttpDatabaseOptions http;
				http.baseURL = cloudURL;
				return std::make_shared<Cloud::HttpDatabase>(http);
			}
			return std::make_shared<Cloud::FolderDatabase>(container);
		});
	Bundle::setMainResourceURL(levels / "bundle");

	int status = 0;
	{
		const fs::path resources = ProgramFolder() / "Resources";
		UI::FontLibrary::shared().addFontFolder((resources / "Fonts").string());
		UI::HostOptions hostOptions;
		hostOptions.assets = std::make_shared<UI::AssetCatalog>();
		hostOptions.assets->addFolder((resources / "Assets").string());

		GalleryPages pages;
		pages.post = [](const std::string& type, const std::string& message)
		{
			Kit::NotificationCenter::defaultCenter().post(BridgeMessage::notificationName,
				{{BridgeMessage::messageKey, message}, {BridgeMessage::typeKey, type},
					{BridgeMessage::fromKey, BridgeMessage::fromMenu}});
		};
		pages.documents = documentsStore(std::nullopt);
		auto menu = std::make_shared<Vyr::PatternsMenu>(pages);
		// The game's container takes controller input; the flag says whether the menu has it.
		menu->SetControllerFlag(false);

		UI::Environment environment;
		if (options.device == "tablet")
		{
			environment.idiom = UI::DeviceIdiom::pad;
		}
		UI::Host ui([menu]
			{ return menu->Body(); },
			environment, hostOptions);
		// Laid out for the screen from the start, so no screen sees its width change on its first showing.
		ui.setSize(options.width, options.height, 1);
		ui.setDismissHandler([menu]
			{ menu->Dismissed(); });
		menu->SetChangeHandler([&ui]
			{ ui.markDirty(); });
		Vyr::CommunicationDelegate::Shared().SetMenuHost(menu);

		Vyr::AppOrvaneDelegate app(options.device == "tablet" ? Vyr::AppOrvaneDelegate::Idiom::kPad
															  : Vyr::AppOrvaneDelegate::Idiom::kPhone);
		Vyr::PlayerHooks hooks;
		hooks.willLoadMain = [&app](const Vyr::Runtime&)
		{ app.WillLoadMain(); };
		// The menus' network path is the host's route out, told again at each change of the network.
		// Levels read from the container folder, or from a server on this machine, need no route out.
		Vyr::NetworkChangeMonitor networkChanges;
		const bool needsRouteOut = !cloudURL.empty() && cloudURL.find("://127.") == std::string::npos &&
			cloudURL.find("://localhost") == std::string::npos && cloudURL.find("://[::1]") == std::string::npos;
		// A server on this machine is looked for again every two seconds; a look reports only a change.
		const bool localServer = !cloudURL.empty() && !needsRouteOut;
		std::optional<bool> reported;
		auto lastLook = std::chrono::steady_clock::now();
		const auto reportNetworkPath = [needsRouteOut, localServer, cloudURL, &reported](bool onlyChanges)
		{
			const bool satisfied = localServer ? ServerListens(cloudURL)
											   : !needsRouteOut || Vyr::Reachability::ForInternetConnection().IsReachable();
			if (!onlyChanges || reported != satisfied)
			{
				reported = satisfied;
				NetworkAvailability::shared()->reportPath(satisfied);
			}
		};
		reportNetworkPath(false);
		// The menus' work (presentations, answers, timers) runs on the main queue, once a frame.
		Vyr::UIWindowOverlay* shown = nullptr;
		hooks.eachFrame = [&ui, &shown, &networkChanges, reportNetworkPath, localServer, &lastLook]
		{
			const auto now = std::chrono::steady_clock::now();
			if (networkChanges.Poll())
			{
				reportNetworkPath(false);
			}
			else if (localServer && now - lastLook >= std::chrono::seconds(2))
			{
				lastLook = now;
				reportNetworkPath(true);
			}
			Kit::MainQueue::shared().drain();
			// Headless the views still live (appear, load, time out); in a window they are also drawn again.
			if (ui.update() && shown)
			{
				shown->MarkStale();
			}
		};
		hooks.drawOverFrame = [&ui, menu](int width, int height, std::vector<unsigned char>& frame)
		{
			if (!menu->IsShown())
			{
				return;
			}
			if (ui.size().width != width || ui.size().height != height)
			{
				ui.setSize(width, height, 1);
			}
			ui.update();
			ui.paint();
			DrawOver(ui.copyRGBA({0, 0, width, height}), width, height, frame);
		};
		hooks.makeOverlays = [&ui, &shown, menu](SDL_Window* window)
		{
			std::vector<std::unique_ptr<Vyr::MWindowOverlay>> overlays;
			overlays.push_back(std::make_unique<Vyr::ControllerGate>(
				[menu]
				{ return menu->controllerUserInteractionEnabled().value_or(false); }));
			auto overlay = std::make_unique<Vyr::UIWindowOverlay>(ui, window, [menu]
				{ return menu->IsShown(); });
			shown = overlay.get();
			overlays.push_back(std::move(overlay));
			return overlays;
		};
		status = Vyr::Player::Run(options, hooks);
		// The presenter may keep the menu; the UI host goes now.
		menu->SetChangeHandler(nullptr);
		Vyr::CommunicationDelegate::Shared().SetMenuHost(nullptr);
	}
	// The menus' background work (thumbnails, downloads) ends before the process tears its
	// libraries down under it. The download queue no longer runs, so what still waits in it is
	// cancelled, and the tasks waiting for it give up at once.
	if (!EndBackgroundWork(std::chrono::seconds(1)))
	{
		Vyr_Log("WARNING: background work still running at exit");
	}
	// The window's other overlays hand cairo's font data back at exit; the menus' faces go first.
	UI::FontLibrary::shared().releaseFaces();
	return status;
}

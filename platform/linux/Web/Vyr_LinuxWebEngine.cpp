// WPE's loader is pointed at the FDO back end, which is set up for shared-memory export
// (no GPU and no EGL display of ours is needed: the web process renders with Mesa's
// software rasteriser where there is no GPU). The sandbox is asked for when bubblewrap runs
// here; WebKit itself leaves it off inside a container, where bubblewrap cannot isolate.
#include "linux/Web/Vyr_LinuxWebEngine.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"
#include "Platform/Vyr_MPlatform.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Vyr
{

namespace
{

LinuxWebEngine* sEngine = nullptr;
bool sFailed = false;

// Whether bubblewrap can make its namespaces here (a container or a kernel without
// unprivileged namespaces refuses).
bool BubblewrapRuns()
{
	struct stat info = {};
	if (stat("/usr/bin/bwrap", &info) != 0)
	{
		return false;
	}
	const pid_t child = fork();
	if (child == 0)
	{
		const int null = open("/dev/null", O_WRONLY);
		if (null >= 0)
		{
			dup2(null, 1);
			dup2(null, 2);
		}
		execl("/usr/bin/bwrap", "bwrap", "--ro-bind", "/", "/", "--unshare-all", "/bin/true", nullptr);
		_exit(127);
	}
	int status = 0;
	return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

LinuxWebEngine* LinuxWebEngine::IfStarted()
{
	return sEngine;
}

std::vector<std::string> LinuxWebEngine::GameFolders(MPlatform& platform)
{
	std::vector<std::string> folders;
	for (int kind : {MPlatform::kResourceDirectory, MPlatform::kDocumentsDirectory, MPlatform::kTemporaryDirectory,
			 MPlatform::kCachesDirectory, MPlatform::kApplicationSupportDirectory})
	{
		String path(platform.GetAllocator());
		platform.PathForFile(nullptr, kind, 0, path);
		if (!path.IsEmpty())
		{
			folders.emplace_back(path.GetString());
		}
	}
	return folders;
}

LinuxWebEngine* LinuxWebEngine::ForGame(MPlatform& platform)
{
	if (sEngine || sFailed)
	{
		return sEngine;
	}
	String support(platform.GetAllocator());
	platform.PathForFile(nullptr, MPlatform::kApplicationSupportDirectory, 0, support);
	String caches(platform.GetAllocator());
	platform.PathForFile(nullptr, MPlatform::kCachesDirectory, 0, caches);
	return Get(std::string(support.GetString()) + "/WebKit", std::string(caches.GetString()) + "/WebKit",
		GameFolders(platform));
}

LinuxWebEngine* LinuxWebEngine::Get(const std::string& dataFolder, const std::string& cacheFolder,
	const std::vector<std::string>& readableFolders)
{
	if (!sEngine && !sFailed)
	{
		// Kept for the process's life: WPE's back end and its processes are set up once.
		auto* engine = new LinuxWebEngine();
		std::string error;
		if (engine->Start(dataFolder, cacheFolder, readableFolders, error))
		{
			sEngine = engine;
		}
		else
		{
			delete engine;
			sFailed = true;
			Vyr_Log("WARNING: web pages cannot be shown: %s\n", error.c_str());
		}
	}
	return sEngine;
}

bool LinuxWebEngine::Start(const std::string& dataFolder, const std::string& cacheFolder,
	const std::vector<std::string>& readableFolders, std::string& error)
{
	if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1"))
	{
		error = "WPE's FDO back end could not be loaded";
		return false;
	}
	if (!wpe_fdo_initialize_shm())
	{
		error = "WPE's FDO back end could not set up shared memory";
		return false;
	}
	WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory",
		dataFolder.c_str(), "base-cache-directory", cacheFolder.c_str(), nullptr);
	fContext = webkit_web_context_new_with_website_data_manager(data);
	g_object_unref(data);
	webkit_web_context_set_cache_model(fContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
	if (BubblewrapRuns())
	{
		webkit_web_context_set_sandbox_enabled(fContext, TRUE);
		for (const std::string& folder : readableFolders)
		{
			webkit_web_context_add_path_to_sandbox(fContext, folder.c_str(), TRUE);
		}
		if (access("/.dockerenv", F_OK) == 0)
		{
			Vyr_Log("WARNING: web pages run without WebKit's sandbox: WebKit leaves it off in a container\n");
		}
	}
	else
	{
		Vyr_Log("WARNING: web pages run without WebKit's sandbox: bubblewrap cannot run here\n");
	}
	return true;
}

std::unique_ptr<LinuxWebPage> LinuxWebEngine::NewPage(LinuxWebPage::MClient& client, int width, int height)
{
	return std::make_unique<LinuxWebPage>(*this, client, width, height);
}

void LinuxWebEngine::Retire(std::unique_ptr<LinuxWebPage> page)
{
	if (page)
	{
		page->Detach();
		page->Stop();
		fRetired.push_back(std::move(page));
	}
}

void LinuxWebEngine::Remove(LinuxWebPage* page)
{
	fPages.erase(std::remove(fPages.begin(), fPages.end(), page), fPages.end());
}

bool LinuxWebEngine::IsBusy() const
{
	return std::any_of(fPages.begin(), fPages.end(), [](const LinuxWebPage* page)
		{ return page->IsBusy(); });
}

void LinuxWebEngine::Pump(double wait)
{
	fRetired.clear();
	// Bounded, so that a page that keeps WebKit busy cannot hold the frame.
	for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i)
	{
	}
	if (wait <= 0.0)
	{
		return;
	}
	const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
	while (IsBusy() && std::chrono::steady_clock::now() < until)
	{
		if (!g_main_context_iteration(nullptr, FALSE))
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
}

void LinuxWebEngine::DeleteCookies()
{
	// Waited for (a few seconds at most), so that the script's next request sends none. The
	// answer counts on the engine, which outlives it.
	const unsigned wanted = ++fCookieClearsAsked;
	webkit_website_data_manager_clear(
		webkit_web_context_get_website_data_manager(fContext), WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
		[](GObject* manager, GAsyncResult* result, gpointer data)
		{
			webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
			++static_cast<LinuxWebEngine*>(data)->fCookieClearsDone;
		},
		this);
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (fCookieClearsDone < wanted && std::chrono::steady_clock::now() < until)
	{
		if (!g_main_context_iteration(nullptr, FALSE))
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
}

} // namespace Vyr

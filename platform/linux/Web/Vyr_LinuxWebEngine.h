// Vyr::LinuxWebEngine: WPE WebKit for the Linux host, started when a game first shows a web
// page: its libraries load then (never at start-up), with the FDO back end exporting
// frames in shared memory, one web context whose data sits under the game's caches, and
// WebKit's sandbox for its web processes wherever WebKit can run it. The frame loop pumps
// its GLib main context.
#pragma once

#include "linux/Web/Vyr_LinuxWebPage.h"

#include <memory>
#include <string>
#include <vector>

struct _WebKitWebContext;

namespace Vyr
{

class MPlatform;

class LinuxWebEngine
{
public:
	// The engine, started on the first call with its data under dataFolder and the folders
	// its sandbox lets pages read; null, after a logged reason, when WebKit cannot start.
	static LinuxWebEngine* Get(const std::string& dataFolder, const std::string& cacheFolder,
		const std::vector<std::string>& readableFolders);
	// The engine for a game: its website data under the game's application support and
	// caches folders, its sandbox reading the game's folders.
	static LinuxWebEngine* ForGame(MPlatform& platform);
	// The folders of the game a page may read files from: resources, documents, temporary
	// files, caches and application support.
	static std::vector<std::string> GameFolders(MPlatform& platform);
	// The engine when it has been started, else null (nothing is loaded).
	static LinuxWebEngine* IfStarted();

	std::unique_ptr<LinuxWebPage> NewPage(LinuxWebPage::MClient& client, int width, int height);
	// Ends a page once no WebKit callback is running: it is detached now and destroyed at
	// the start of the next pump.
	void Retire(std::unique_ptr<LinuxWebPage> page);

	// Runs what WebKit has queued; with wait above 0, waits up to that many seconds while
	// a page is busy (a headless run whose frames come faster than the pages load).
	void Pump(double wait);
	// Some page is loading or has not drawn its finished load yet.
	bool IsBusy() const;

	// Deletes every cookie of the web context.
	void DeleteCookies();

	_WebKitWebContext* GetContext() const { return fContext; }

private:
	friend class LinuxWebPage;
	LinuxWebEngine() = default;
	bool Start(const std::string& dataFolder, const std::string& cacheFolder,
		const std::vector<std::string>& readableFolders, std::string& error);
	void Add(LinuxWebPage* page) { fPages.push_back(page); }
	void Remove(LinuxWebPage* page);

	_WebKitWebContext* fContext = nullptr;
	std::vector<LinuxWebPage*> fPages;
	std::vector<std::unique_ptr<LinuxWebPage>> fRetired;
	unsigned fCookieClearsAsked = 0;
	unsigned fCookieClearsDone = 0;
};

} // namespace Vyr

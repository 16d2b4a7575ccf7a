// The web popup and web view of the Linux host: file URLs read, http(s) URLs recorded,
// history, the listener's answers, and bad input as failure events.
#include "NativeGame.h"

#include "linux/Native/Vyr_LinuxWebPopup.h"
#include "linux/Native/Vyr_LinuxWebViewObject.h"

#include <fstream>

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

class NativeWebPopupTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		game.Run("std = function(e) record(e) return answer end answer = true");
		std::ofstream(Path("page.html")) << "<p>hello</p>";
	}
	std::string Path(const std::string& name)
	{
		return game.Run("return system.pathForFile(nil, system.DocumentsDirectory)") + "/" + name;
	}
	Vyr::LinuxWebPopup& Popup() { return game.game.platform.GetLinuxWebPopup(); }

	NativeGame game;
};

TEST_F(NativeWebPopupTest, APopupWithoutAPositiveSizeIsRefused)
{
	game.Run("native.showWebPopup(10, 10, 0, 100, 'https://example.com/')");
	EXPECT_TRUE(game.Logged("Bad parameters to native.showWebPopup() width (0) and height (100) must be positive"));
	EXPECT_FALSE(Popup().IsOpen());
	game.Run("native.showWebPopup(10, 20, 100, 50, 'https://example.com/')");
	EXPECT_TRUE(Popup().IsOpen());
	EXPECT_EQ(Popup().GetContent().GetRequestedRemoteUrls(), (Lines{"https://example.com/"}));
	EXPECT_FLOAT_EQ(10.0f, Popup().GetScreenRect().xMin);
	EXPECT_FLOAT_EQ(70.0f, Popup().GetScreenRect().yMax);
	game.Run("native.showWebPopup(42)");
	EXPECT_TRUE(game.Logged("Bad parameter to native.showWebPopup() string expected for url parameter"));
	EXPECT_EQ("true", game.Run("return native.cancelWebPopup()"));
	EXPECT_EQ("false", game.Run("return native.cancelWebPopup()"));
}

TEST_F(NativeWebPopupTest, AListenerAnsweringFalseClosesThePopupAndIsDropped)
{
	game.Run("native.showWebPopup('page.html', { baseUrl = system.DocumentsDirectory, urlRequest = std })");
	ASSERT_TRUE(Popup().IsOpen());
	EXPECT_EQ("<p>hello</p>", Popup().GetContent().GetContent());
	EXPECT_EQ("file://" + Path("page.html"), Popup().GetLoadingUrl());
	EXPECT_TRUE(game.Events().empty());
	EXPECT_TRUE(Popup().Navigate("https://example.com/a"));
	game.Run("answer = false");
	EXPECT_FALSE(Popup().Navigate("https://example.com/b"));
	EXPECT_FALSE(Popup().IsOpen());
	EXPECT_EQ(game.Events(), (Lines{"urlRequest url=https://example.com/a", "urlRequest url=https://example.com/b"}));
	// Reopened without options: no listener any more, so nothing is asked.
	game.Run("native.showWebPopup('https://example.com/c')");
	EXPECT_TRUE(Popup().Navigate("https://example.com/d"));
	EXPECT_TRUE(game.Events().empty());
}

TEST_F(NativeWebPopupTest, AFailedLoadClosesUnlessTheListenerKeepsIt)
{
	game.Run("native.showWebPopup('missing.html', { baseUrl = system.DocumentsDirectory })");
	EXPECT_FALSE(Popup().IsOpen());
	game.Run("native.showWebPopup('missing.html', { baseUrl = system.DocumentsDirectory, urlRequest = std })");
	EXPECT_TRUE(Popup().IsOpen());
	const Lines events = game.Events();
	ASSERT_EQ(1u, events.size());
	EXPECT_NE(std::string::npos, events[0].find("urlRequest url=file://"));
	EXPECT_NE(std::string::npos, events[0].find("errorCode=-1100"));
	game.Run("answer = false; native.showWebPopup('no-scheme', { urlRequest = std })");
	EXPECT_FALSE(Popup().IsOpen());
	EXPECT_TRUE(game.Logged("could not load no-scheme: unsupported URL: no scheme"));
}

TEST_F(NativeWebPopupTest, CallsFromTheListenerAreRefused)
{
	game.Run("function nested(e) native.showWebPopup('https://example.com/x') answered = native.cancelWebPopup() "
			 "return true end");
	game.Run("native.showWebPopup('https://example.com/', { urlRequest = nested })");
	Popup().Navigate("https://example.com/y");
	EXPECT_TRUE(game.Logged("Cannot call native.showWebPopup() from another native.showWebPopup()"));
	EXPECT_TRUE(game.Logged("Cannot call native.cancelWebPopup() from native.showWebPopup() listener"));
	EXPECT_EQ("nil", game.Run("return answered"));
	EXPECT_TRUE(Popup().IsOpen());
}

TEST(NativeWebViewTest, RequestsHistoryAndFailuresBecomeUrlRequestEvents)
{
	NativeGame game("web = native.newWebView(160, 240, 300, 400)\nweb:addEventListener('urlRequest', record)\n");
	const std::string documents = game.Run("return system.pathForFile(nil, system.DocumentsDirectory)");
	std::ofstream(documents + "/one.html") << "one";
	std::ofstream(documents + "/two.html") << "two";
	const std::string one = "file://" + documents + "/one.html";
	const std::string two = "file://" + documents + "/two.html";
	game.Run("web:request('one.html', system.DocumentsDirectory)");
	game.Run("web:request('two.html', system.DocumentsDirectory)");
	EXPECT_EQ("true", game.Run("return web.canGoBack"));
	EXPECT_EQ("true", game.Run("return web:back()"));
	EXPECT_EQ("false", game.Run("return web:back()"));
	EXPECT_EQ("true", game.Run("return web.canGoForward"));
	game.Run("web:request('missing.html', system.DocumentsDirectory)");
	game.Run("web:request('https://example.com/page')");
	game.Run("web:request('nowhere')");
	const Lines events = game.Events();
	ASSERT_EQ(12u, events.size());
	EXPECT_EQ("urlRequest type=other url=" + one, events[0]);
	EXPECT_EQ("urlRequest type=loaded url=" + one, events[1]);
	EXPECT_EQ("urlRequest type=other url=" + two, events[2]);
	EXPECT_EQ("urlRequest type=loaded url=" + two, events[3]);
	EXPECT_EQ("urlRequest type=history url=" + one, events[4]);
	EXPECT_EQ("urlRequest type=loaded url=" + one, events[5]);
	EXPECT_NE(std::string::npos, events[7].find("missing.html errorCode=-1100"));
	EXPECT_EQ("urlRequest type=loaded url=https://example.com/page", events[9]);
	EXPECT_EQ("urlRequest type=other url=nowhere", events[10]);
	EXPECT_NE(std::string::npos, events[11].find("url=nowhere errorCode=-1002"));
	auto* web = static_cast<Vyr::LinuxWebViewObject*>(game.game.platform.GetNativeViews().GetViews().back());
	EXPECT_EQ(web->GetContent().GetRequestedRemoteUrls(), (Lines{"https://example.com/page"}));
	EXPECT_EQ("false", game.Run("return web.back({})"));
}

TEST(NativeWebViewTest, AJumpInsideThePageLoadsNothing)
{
	NativeGame game("web = native.newWebView(160, 240, 300, 400)\nweb:addEventListener('urlRequest', record)\n");
	auto* web = static_cast<Vyr::LinuxWebViewObject*>(game.game.platform.GetNativeViews().GetViews().back());
	game.Run("web:request('https://example.com/page#top')");
	game.Events();
	web->Navigate("https://example.com/page#end", Vyr::LinuxWebViewObject::kLink);
	EXPECT_EQ(game.Events(), (Lines{"urlRequest type=link url=https://example.com/page#end"}));
	EXPECT_FALSE(web->IsLoading());
	game.Run("web:load('<p>hi</p>')");
	EXPECT_EQ(game.Events(), (Lines{"urlRequest type=loaded url=about:blank"}));
	EXPECT_EQ("true", game.Run("return web.bounces"));
	game.Run("web.bounces = false");
	EXPECT_FALSE(web->Bounces());
}

TEST(NativeWebViewTest, ConfigurationKeysAreNativePropertiesUntilTheFirstLoad)
{
	NativeGame game("web = native.newWebView(160, 240, 300, 400)\n");
	EXPECT_EQ("true", game.Run("return web:setNativeProperty('mediaPlaysInline', true)"));
	EXPECT_EQ("true", game.Run("return web:setNativeProperty('agentName', 'Game')"));
	EXPECT_EQ("true", game.Run("return web:getNativeProperty('mediaPlaysInline')"));
	EXPECT_EQ("Game", game.Run("return web:getNativeProperty('agentName')"));
	// A value without a native form sets nothing; a key never set reads nothing.
	game.ClearLog();
	EXPECT_EQ("false", game.Run("return web:setNativeProperty('agentName', print)"));
	EXPECT_TRUE(game.Logged("[object.setNativeProperty()] The native object does not support the key (agentName)"));
	EXPECT_EQ("Game", game.Run("return web:getNativeProperty('agentName')"));
	EXPECT_EQ("nil", game.Run("return web:getNativeProperty('neverSet')"));
	EXPECT_TRUE(game.Logged("[object.getNativeProperty()] The native object does not support the key (neverSet)"));

	// The first load makes the page, which takes the configuration: its keys fall through.
	game.Run("web:load('<p>hi</p>')");
	game.ClearLog();
	EXPECT_EQ("nil", game.Run("return web:getNativeProperty('agentName')"));
	EXPECT_TRUE(game.Logged("[object.getNativeProperty()] The native object does not support the key (agentName)"));
	EXPECT_EQ("false", game.Run("return web:setNativeProperty('mediaPlaysInline', false)"));
	EXPECT_TRUE(
		game.Logged("[object.setNativeProperty()] The native object does not support the key (mediaPlaysInline)"));
}

TEST(LinuxWebContentTest, ResolvesRelativeUrls)
{
	const struct
	{
		const char* url;
		const char* base;
		const char* expected;
	} kCases[] = {
		{"b.html", "https://x.org/a/index.html", "https://x.org/a/b.html"},
		{"b.html", "file:///games/docs/", "file:///games/docs/b.html"},
		{"/top.html", "https://x.org/a/index.html", "https://x.org/top.html"},
		{"mailto:a@b.c", "https://x.org/", "mailto:a@b.c"},
		{"plain", "", "plain"},
	};
	for (const auto& c : kCases)
	{
		EXPECT_EQ(c.expected, Vyr::LinuxWebContent::Resolve(c.url, c.base)) << c.url;
	}
}

} // namespace

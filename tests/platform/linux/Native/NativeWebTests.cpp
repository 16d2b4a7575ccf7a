// The web popup and web view of the Linux host over WPE WebKit, with pages the tests write
// and a loopback server's: navigations of each kind as "urlRequest" events, clicks in the
// page, history, failures, refused URLs, pixels, and views that go while they load.
#include "NativeGame.h"

#include "../../../support/ToolProcess.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Scene/Vyr_Display.h"
#include "linux/Native/Vyr_LinuxWebPopup.h"
#include "linux/Native/Vyr_LinuxWebViewObject.h"
#include "linux/Native/Vyr_NativeViewsPainter.h"
#include "linux/Web/Vyr_LinuxWebEngine.h"
#include "linux/Web/Vyr_LinuxWebUrl.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

// With zero margin the first two blocks fill page rows 0 to 40 and 40 to 80, each 100 pixels wide,
// and the "level" link follows. The tests click by these numbers: page points (50, 20), (50, 60)
// and (50, 100) hit the link, the button and the game link, so a change of height or order here
// moves every such click.
constexpr const char* kPageOne = R"(<html><body style="margin:0">
<a href="two.html" style="display:block;width:100px;height:40px">two</a>
<form action="three.html"><input type="submit" value="go" style="display:block;width:100px;height:40px;margin:0"></form>
<a href="game://level/3" style="display:block;width:100px;height:40px">level</a>
</body></html>)";

// A game whose web pages are pumped with its frames.
class WebGame : public NativeGame
{
public:
	explicit WebGame(const std::string& main = "", int width = 320, int height = 480) :
		NativeGame(main, width, height)
	{
		game.platform.SetWebPageWait(0.01);
	}

	// Asks the script for the folder at each call. FileUrl joins the path as it stands, without
	// percent escapes, so file names passed to it must need none.
	std::string Documents() { return Run("return system.pathForFile(nil, system.DocumentsDirectory)"); }
	std::string FileUrl(const std::string& name) { return "file://" + Documents() + "/" + name; }
	// The stream is a temporary that closes at the end of the statement, so the text is on disk
	// before the next script line can load it.
	void Write(const std::string& name, const std::string& text) { std::ofstream(Documents() + "/" + name) << text; }

	// One frame of the game: media time moves by a thirtieth of a second, the script's frame runs,
	// the stage is laid out, and new events move into fHeard. Events() hands each event over once,
	// so anything not kept here would be lost to a later WaitFor. Every waiting helper below goes
	// through this method.
	void Step()
	{
		game.platform.AdvanceMedia(1.0 / 30);
		Frame();
		// The views are placed where a renderer's frame would place them.
		Vyr::Display& display = game.runtime->GetDisplay();
		Vyr::Matrix identity;
		display.GetStage().UpdateTransform(identity);
		display.GetStage().Prepare(display);
		for (const std::string& line : Events())
		{
			fHeard.push_back(line);
		}
	}
	// Frames for a while, keeping what they hear.
	void Pause(double seconds)
	{
		// The deadline is real time, while each Step moves media time by a fixed amount. The web
		// processes work in real time, so the number of frames run here varies with the machine.
		const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (std::chrono::steady_clock::now() < until)
		{
			Step();
		}
	}
	// Frames until an event holds the text (or time runs out); the events heard since the last call.
	Lines WaitFor(const std::string& text, double seconds = 30)
	{
		// The lines already in fHeard are looked at first, so an event that came during an earlier
		// Pause, such as one inside Click, ends the wait without another frame.
		const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		auto heard = [&]
		{
			for (const std::string& line : fHeard)
			{
				if (line.find(text) != std::string::npos)
				{
					return true;
				}
			}
			return false;
		};
		while (!heard() && std::chrono::steady_clock::now() < until)
		{
			Step();
		}
		Lines lines;
		// The swap returns all the lines kept so far, not just the matching one, and leaves fHeard
		// empty for the next call. After a timeout the caller gets what there is, perhaps nothing,
		// so tests must check the result.
		lines.swap(fHeard);
		return lines;
	}
	// Frames for a while, with whatever they heard.
	Lines Settle(double seconds)
	{
		// No event holds this text, so the wait runs its full time. That makes it the way to show
		// that something does not happen.
		return WaitFor("\x01 never", seconds);
	}
	// Runs frames until the page has drawn what it loaded (WebKit's first picture is empty).
	void WaitForPicture(const Vyr::LinuxWebPage& page, double seconds = 10)
	{
		// Returns without a word when time runs out. The serial counts pictures of the page
		// object, so once it stands at 2 only IsBusy can prolong the wait; tests that need a
		// certain colour poll the pixels themselves.
		const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while ((page.IsBusy() || page.GetFrameSerial() < 2) && std::chrono::steady_clock::now() < until)
		{
			Step();
		}
	}

	// Takes the view created last and casts it unchecked: there must be at least one native view,
	// and the last must be a web view. After removeSelf the list may be empty, and then this must
	// not be called.
	Vyr::LinuxWebViewObject& View()
	{
		return *static_cast<Vyr::LinuxWebViewObject*>(game.platform.GetNativeViews().GetViews().back());
	}
	// A click at a screen pixel, where the host's window would put it.
	bool Click(float x, float y)
	{
		// WebPageAt turns the screen point into page coordinates in px and py, or gives null where
		// no page lies, which makes Click false. For the view at (10, 40), a click at (60, 60)
		// becomes page point (50, 20).
		int px = 0;
		int py = 0;
		Vyr::LinuxWebPage* page = game.platform.GetNativeViews().WebPageAt(x, y, px, py);
		if (!page)
		{
			return false;
		}
		// The pointer moves to the spot before the press, and frames run between the steps so that
		// the page can take each in turn. The release is sent without a frame after it; what it
		// causes is heard by the caller's next wait.
		page->PointerMotion(px, py);
		Pause(0.05);
		page->PointerButton(px, py, 1, true);
		Pause(0.05);
		page->PointerButton(px, py, 1, false);
		return true;
	}

	Lines fHeard;
};

// A loopback port that was free a moment ago.
int ClosedPort()
{
	// The zeroed address asks for port 0, so the system picks a free one and getsockname reads
	// back which. The socket never listens and is closed at once, so a connection to that port is
	// refused.
	const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	socklen_t length = sizeof(address);
	getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
	close(socket);
	return ntohs(address.sin_port);
}

// A process's name and parent from /proc; false when it is gone.
bool ReadProcess(long pid, std::string& name, long& parent)
{
	// For a process that is gone the file does not open, the loop reads no line, and parent keeps
	// its -1, which the last line turns into false. A parent of 0 still counts as found.
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	parent = -1;
	while (std::getline(status, line))
	{
		if (line.rfind("Name:", 0) == 0)
		{
			// Skips the five characters of "Name:" and the blanks after it, so the name can be
			// compared from its first letter.
			name = line.substr(line.find_first_not_of(" \t", 5));
		}
		else if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
		{
			// Ended, and not yet reaped.
			return false;
		}
		else if (line.rfind("PPid:", 0) == 0)
		{
			parent = std::stol(line.substr(5));
		}
	}
	return parent >= 0;
}

// The web processes this test process started (through bubblewrap too) that still run.
std::vector<long> WebProcessIds()
{
	std::vector<long> ids;
	for (const auto& entry : std::filesystem::directory_iterator("/proc"))
	{
		const std::string file = entry.path().filename().string();
		// Only the entries of /proc named by digits alone are processes; the check also keeps
		// std::stol from throwing on the others.
		if (file.find_first_not_of("0123456789") != std::string::npos)
		{
			continue;
		}
		std::string name;
		long parent = -1;
		// The kernel cuts names to 15 characters.
		if (!ReadProcess(std::stol(file), name, parent) || name.rfind("WPEWebProcess", 0) != 0)
		{
			continue;
		}
		// Climbs from the direct parent through at most four ancestors and stops before process 1.
		// With one launcher in between, the first pass sees the launcher and the second finds this
		// test. Web processes of other programs, or of another test run at the same time, never
		// reach this pid and are left out, which matters because some tests kill the whole list.
		for (int depth = 0; depth < 4 && parent > 1; ++depth)
		{
			if (parent == long(getpid()))
			{
				ids.push_back(std::stol(file));
				break;
			}
			std::string ancestor;
			// The pid is passed by value, so parent can be both the process asked about and the
			// place for its own parent. An ancestor that ends during the climb drops the
			// candidate.
			if (!ReadProcess(parent, ancestor, parent))
			{
				break;
			}
		}
	}
	return ids;
}

// Scans /proc afresh at each call, so a loop can watch the count fall.
int WebProcesses()
{
	return int(WebProcessIds().size());
}

// Matches any part of a line. An empty list holds nothing, so an expected false also passes when
// no event came at all.
bool Has(const Lines& lines, const std::string& text)
{
	for (const std::string& line : lines)
	{
		if (line.find(text) != std::string::npos)
		{
			return true;
		}
	}
	return false;
}

// Only for failure messages: it prints the events that were really heard.
std::string Joined(const Lines& lines)
{
	std::string text;
	for (const std::string& line : lines)
	{
		text += line + "\n";
	}
	return text;
}

// The web view covers (10, 40) to (310, 440) of the 320 by 480 screen.
constexpr const char* kWebView = "web = native.newWebView(160, 240, 300, 400)\nweb:addEventListener('urlRequest', record)\n";

// The steps build on each other's history: one.html, the link to two.html, back, forward, reload,
// and back again for the form. Each load must be waited for before the next step, or its events
// would mix with those that follow.
TEST(NativeWebViewTest, LinksFormsAndHistoryOfALocalPageAreUrlRequests)
{
	WebGame game(kWebView);
	game.Write("one.html", kPageOne);
	game.Write("two.html", "<p>two</p>");
	game.Write("three.html", "<p>three</p>");
	const std::string one = game.FileUrl("one.html");
	const std::string two = game.FileUrl("two.html");
	game.Run("web:request('one.html', system.DocumentsDirectory)");
	// Loading is true as soon as the request returns, before any frame has run.
	EXPECT_TRUE(game.View().IsLoading());
	Lines events = game.WaitFor("type=loaded");
	// The whole list is compared, so a repeated or additional event fails the test as surely as a
	// missing one.
	EXPECT_EQ(events, (Lines{"urlRequest type=other url=" + one, "urlRequest type=loaded url=" + one}));
	EXPECT_FALSE(game.View().IsLoading());
	game.WaitForPicture(*game.View().GetPage());

	ASSERT_TRUE(game.Click(60, 60));
	events = game.WaitFor("type=loaded");
	EXPECT_EQ(events, (Lines{"urlRequest type=link url=" + two, "urlRequest type=loaded url=" + two})) << Joined(events);
	EXPECT_EQ("true", game.Run("return web.canGoBack"));
	EXPECT_EQ("false", game.Run("return web.canGoForward"));

	EXPECT_EQ("true", game.Run("return web:back()"));
	events = game.WaitFor("type=loaded");
	EXPECT_EQ(events, (Lines{"urlRequest type=history url=" + one, "urlRequest type=loaded url=" + one}))
		<< Joined(events);
	EXPECT_EQ("true", game.Run("return web.canGoForward"));
	EXPECT_EQ("true", game.Run("return web:forward()"));
	EXPECT_TRUE(Has(game.WaitFor("type=loaded"), "urlRequest type=history url=" + two));
	// The view already stands at the newest entry, so there is nowhere to go and no navigation
	// starts.
	EXPECT_EQ("false", game.Run("return web:forward()"));
	game.Run("web:reload()");
	events = game.WaitFor("type=loaded");
	EXPECT_EQ(events, (Lines{"urlRequest type=reload url=" + two, "urlRequest type=loaded url=" + two}))
		<< Joined(events);

	// The form is on one.html, so the view has to go back there first. The click at (60, 100) is
	// page point (50, 60), inside the submit button.
	game.Run("web:back()");
	game.WaitFor("type=loaded");
	game.WaitForPicture(*game.View().GetPage());
	ASSERT_TRUE(game.Click(60, 100));
	events = game.WaitFor("type=form");
	ASSERT_FALSE(events.empty());
	// Only the start of the line is compared, because submitting the form adds a query part to the
	// address of three.html.
	EXPECT_EQ(0u, events[0].find("urlRequest type=form url=" + game.FileUrl("three.html"))) << Joined(events);
	// The form's page loads, but only the loads the view waits for are reported.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	// No event tells when the form's page has arrived, so the loop watches the page's own URL
	// instead.
	while (game.View().GetPage()->GetUrl().find("three.html") == std::string::npos &&
		std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	EXPECT_EQ(0u, game.View().GetPage()->GetUrl().find(game.FileUrl("three.html")));
	EXPECT_FALSE(Has(game.Settle(0.3), "type=loaded"));
	// Not a native web view: nothing moves.
	EXPECT_EQ("false", game.Run("return web.back({})"));
}

// A refused address takes one of two paths. From a link in the page it gives the link event alone;
// from the script's request it gives the request event and then an error. In both cases the page
// shown must stay one.html.
TEST(NativeWebViewTest, OtherSchemesAreSeenByTheScriptButNotOpened)
{
	WebGame game(kWebView);
	game.Write("one.html", kPageOne);
	game.Run("web:request('one.html', system.DocumentsDirectory)");
	game.WaitFor("type=loaded");
	game.WaitForPicture(*game.View().GetPage());
	// A link of the game's own scheme: the script hears it, the page stays.
	ASSERT_TRUE(game.Click(60, 140));
	Lines events = game.WaitFor("game://");
	EXPECT_EQ(events, (Lines{"urlRequest type=link url=game://level/3"})) << Joined(events);
	// Half a second of frames gives a navigation time to show itself if the link were opened after
	// all.
	game.Settle(0.5);
	EXPECT_EQ(game.FileUrl("one.html"), game.View().GetPage()->GetUrl());

	// Asked for by the script: the refusal is the request's failure.
	game.Run("web:request('mailto:someone@example.com')");
	events = game.WaitFor("errorCode");
	// Exactly two events: the request, then its failure for the same URL. The file request below,
	// for a path outside the game's folders, ends with the same code.
	ASSERT_EQ(2u, events.size()) << Joined(events);
	EXPECT_EQ("urlRequest type=other url=mailto:someone@example.com", events[0]);
	EXPECT_NE(std::string::npos, events[1].find("url=mailto:someone@example.com errorCode=-1002"));
	game.Run("web:request('file:///etc/hostname')");
	events = game.WaitFor("errorCode");
	EXPECT_TRUE(Has(events, "url=file:///etc/hostname errorCode=-1002")) << Joined(events);
	EXPECT_EQ(game.FileUrl("one.html"), game.View().GetPage()->GetUrl());
}

// The page reports what reaches it by changing location.hash, which the script hears as an event
// with the new URL. Each input is followed by a wait for its own hash, so the three cannot be
// confused.
TEST(NativeWebViewTest, TheMouseTheWheelAndKeysReachThePage)
{
	WebGame game(kWebView);
	game.Write("input.html",
		"<body style='margin:0;height:3000px' onmousedown=\"location.hash = 'down' + event.button\">"
		"<input style='display:block;width:200px;height:40px;margin:0;border:0' "
		"onkeyup=\"if (event.key == 'Enter') location.hash = 'typed-' + this.value\">"
		"<script>onscroll = function() { location.hash = 'scrolled' }</script></body>");
	game.Run("web:request('input.html', system.DocumentsDirectory)");
	game.WaitFor("type=loaded");
	game.WaitForPicture(*game.View().GetPage());
	Vyr::LinuxWebPage& page = *game.View().GetPage();
	// Into the field, at the page's top left.
	ASSERT_TRUE(game.Click(60, 60));
	EXPECT_TRUE(Has(game.WaitFor("#down0"), "#down0"));
	// Each key needs its release as well as its press, because the page listens to onkeyup. The
	// hash is set only when the last key arrives as Enter, and by then the field must hold both
	// letters, which gives "typed-hi".
	for (const uint32_t key : {uint32_t('h'), uint32_t('i'), 0xff0du})
	{
		page.Key(key, true, 0);
		page.Key(key, false, 0);
	}
	EXPECT_TRUE(Has(game.WaitFor("#typed-hi"), "#typed-hi"));
	// A wheel turned towards the user scrolls down.
	page.Wheel(100, 200, 0, -120);
	EXPECT_TRUE(Has(game.WaitFor("#scrolled"), "#scrolled"));
}

// The server is created before the game and so is destroyed after it: the pages go first, and the
// server answers as long as they live.
TEST(NativeWebViewTest, LoopbackPagesLoadAndUnreachableOnesFail)
{
	ToolTest::ServerProcess server({"/usr/bin/python3", VYR_LOOPBACK_SERVER});
	WebGame game(kWebView);
	const std::string page = server.Url() + "/respond?type=text/html&body=%3Cp%3Eserved%3C/p%3E";
	game.Run("web:request('" + page + "')");
	Lines events = game.WaitFor("type=loaded");
	EXPECT_EQ(events, (Lines{"urlRequest type=other url=" + page, "urlRequest type=loaded url=" + page}))
		<< Joined(events);

	// A port where nothing listens any more.
	const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
	game.Run("web:request('" + closed + "')");
	events = game.WaitFor("errorCode");
	ASSERT_EQ(2u, events.size()) << Joined(events);
	EXPECT_EQ("urlRequest type=other url=" + closed, events[0]);
	// An error line carries no type, so the URL follows the event's name directly. The code's
	// value is left open, but the next check insists that it is not 0.
	EXPECT_EQ(0u, events[1].find("urlRequest url=" + closed + " errorCode=")) << events[1];
	EXPECT_EQ(std::string::npos, events[1].find("errorCode=0"));
	// A second listener that adds the message as a line of its own to the script's events table,
	// from which WaitFor gets its lines.
	game.Run("web:addEventListener('urlRequest', function(e) if e.errorMessage then events[#events + 1] = 'message ' .. "
			 "e.errorMessage end end)");
	game.Run("web:request('" + closed + "again')");
	// Leaving out the first letter lets the text match both "Connect" and "connect".
	EXPECT_TRUE(Has(game.WaitFor("message "), "onnect")) << "a message naming the refused connection";
}

TEST(NativeWebViewTest, ARestrictedPortIsAFailedLoad)
{
	WebGame game(kWebView);
	// WebKit refuses ports of other protocols (9 is discard) and shows an empty page instead.
	for (const std::string url : {"http://127.0.0.1:9/", "http://127.0.0.1:25/mail"})
	{
		game.Run("web:request('" + url + "')");
		Lines events = game.WaitFor("errorCode");
		// Goes on listening after the error. If the empty page shown instead were reported as
		// loaded, that would be a third line and the count below would fail.
		for (const std::string& line : game.Settle(0.5))
		{
			events.push_back(line);
		}
		ASSERT_EQ(2u, events.size()) << Joined(events);
		EXPECT_EQ("urlRequest type=other url=" + url, events[0]);
		EXPECT_EQ(0u, events[1].find("urlRequest url=" + url + " errorCode=")) << events[1];
		EXPECT_EQ(std::string::npos, events[1].find("errorCode=0"));
		EXPECT_FALSE(game.View().IsLoading());
	}
	// The view still loads what it may.
	game.Write("one.html", kPageOne);
	// The same view is used again after both failures, so a refused port must not leave it stuck.
	game.Run("web:request('one.html', system.DocumentsDirectory)");
	EXPECT_TRUE(Has(game.WaitFor("type=loaded"), "type=loaded url=" + game.FileUrl("one.html")));
}

// The processes are killed while the page is shown and no load is under way, so the failure has no
// request event before it. The same view must then load and draw with a new process.
TEST(NativeWebViewTest, AWebProcessThatDiesFailsThePageShownAndTheViewLoadsAgain)
{
	WebGame game(kWebView);
	game.Write("one.html", kPageOne);
	game.Write("two.html", "<body style='margin:0;background:#00ff00'></body>");
	const std::string one = game.FileUrl("one.html");
	game.Run("web:request('one.html', system.DocumentsDirectory)");
	game.WaitFor("type=loaded");
	game.WaitForPicture(*game.View().GetPage());
	const std::vector<long> processes = WebProcessIds();
	// With an empty list the loop would kill nothing and the wait below would only run out.
	ASSERT_FALSE(processes.empty());
	for (const long pid : processes)
	{
		// SIGKILL cannot be caught, so the web process has no chance to say goodbye; the host has
		// to notice the loss itself.
		kill(pid_t(pid), SIGKILL);
	}
	Lines events = game.WaitFor("errorCode");
	// One event only, and it names the page that was on show.
	ASSERT_EQ(1u, events.size()) << Joined(events);
	EXPECT_EQ(0u, events[0].find("urlRequest url=" + one + " errorCode=")) << events[0];
	EXPECT_EQ(std::string::npos, events[0].find("errorCode=0"));
	EXPECT_FALSE(game.View().IsLoading());

	game.Run("web:request('two.html', system.DocumentsDirectory)");
	events = game.WaitFor("type=loaded");
	EXPECT_EQ(events, (Lines{"urlRequest type=other url=" + game.FileUrl("two.html"), "urlRequest type=loaded url=" + game.FileUrl("two.html")}))
		<< Joined(events);
	Vyr::LinuxWebPage& page = *game.View().GetPage();
	game.WaitForPicture(page);
	ASSERT_FALSE(page.GetPixels().empty());
	// The new process draws the new page: green in the middle.
	const uint32_t middle = page.GetPixels()[size_t(page.GetFrameHeight() / 2) * size_t(page.GetFrameWidth()) +
		size_t(page.GetFrameWidth() / 2)];
	// Pixels are 32-bit values with alpha in the top byte, then red, green and blue, so opaque
	// #00ff00 is 0xff00ff00.
	EXPECT_EQ(0xff00ff00u, middle) << std::hex << middle;
}

// Text for a query string.
std::string Escaped(const std::string& text)
{
	static const char* kHex = "0123456789ABCDEF";
	std::string out;
	for (const unsigned char c : text)
	{
		// The loop variable is unsigned because isalnum must not be given a negative value, which
		// a plain char could be for bytes above 127.
		if (isalnum(c))
		{
			out.push_back(char(c));
		}
		else
		{
			// Two hex digits, high half first: '<' is 0x3C and becomes "%3C". Escaping everything
			// but letters and digits keeps an inner '&' from splitting the query, and an inner
			// quote from ending the Lua string around the URL.
			out += {'%', kHex[c >> 4], kHex[c & 15]};
		}
	}
	return out;
}

TEST(NativeWebViewTest, CookiesLastUntilDeleted)
{
	ToolTest::ServerProcess server({"/usr/bin/python3", VYR_LOOPBACK_SERVER});
	WebGame game(kWebView);
	// A page that goes on to a URL naming the cookies it was given.
	const std::string report = server.Url() + "/respond?type=text/html&body=" +
		Escaped("<script>location.href = '/respond?body=done&seen=' + document.cookie</script>");
	// The first request has the server set the cookie. The second opens the report page, whose
	// script goes on to a URL that repeats document.cookie, so the cookie can be read from an
	// event.
	game.Run("web:request('" + server.Url() + "/respond?type=text/html&header=Set-Cookie:flavour=mint&body=set')");
	game.WaitFor("type=loaded");
	game.Run("web:request('" + report + "')");
	// The report's own URL holds "seen%3D", because Escaped changes the equals sign. So "seen=" is
	// found only once the page's script has moved on.
	Lines events = game.WaitFor("seen=");
	EXPECT_TRUE(Has(events, "/respond?body=done&seen=flavour=mint")) << Joined(events);
	game.WaitForPicture(*game.View().GetPage());

	game.Run("web:deleteCookies()");
	game.Run("web:request('" + report + "')");
	events = game.WaitFor("seen=");
	// This text alone would also match a URL that still names the cookie; the next line rules that
	// out.
	EXPECT_TRUE(Has(events, "/respond?body=done&seen=")) << Joined(events);
	EXPECT_FALSE(Has(events, "flavour")) << Joined(events);
}

// The image is named by a bare file name, so red pixels appear only if the name was resolved
// against the documents folder given to load.
TEST(NativeWebViewTest, LoadedHtmlResolvesAgainstItsBaseFolderAndShowsItsPixels)
{
	WebGame game(kWebView);
	game.Write("dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
						  "<rect width='40' height='40' fill='#ff0000'/></svg>");
	// Set before the load, so the page is drawn clear from the start.
	game.Run("web.hasBackground = false");
	game.Run("web:load([[<body style='margin:0'><img src='dot.svg' style='display:block'></body>]], "
			 "system.DocumentsDirectory)");
	EXPECT_TRUE(Has(game.WaitFor("type=loaded"), "urlRequest type=loaded url=file://" + game.Documents() + "/"));
	const Vyr::LinuxWebPage& page = *game.View().GetPage();
	// Rows follow each other from the top, GetFrameWidth() values each. There is no range check,
	// so callers first make sure that there are pixels; in the loop below, empty() is tested first
	// for that reason.
	const auto pixel = [&page](int x, int y)
	{ return page.GetPixels()[size_t(y) * size_t(page.GetFrameWidth()) + size_t(x)]; };
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while ((page.GetPixels().empty() || pixel(20, 20) != 0xffff0000u) && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	// Content and window are both 320 by 480 here, so the 300 by 400 view gets one page pixel per
	// content unit.
	ASSERT_EQ(300, page.GetFrameWidth());
	ASSERT_EQ(400, page.GetFrameHeight());
	EXPECT_EQ(0xffff0000u, pixel(20, 20));
	// Without a background the page is clear beside the image.
	EXPECT_EQ(0u, pixel(200, 200) >> 24);
	EXPECT_EQ("false", game.Run("return web.hasBackground"));
}

TEST(NativeWebViewTest, ThePageIsPaintedWhereTheObjectIsAtItsAlphaAndScale)
{
	// 320 x 480 content in a 640 x 960 window: the page has two pixels per content unit.
	WebGame game("web = native.newWebView(160, 240, 100, 50)\nweb:addEventListener('urlRequest', record)\n", 640, 960);
	game.Run("web:load([[<body style='margin:0;background:#0000ff'></body>]])");
	game.WaitFor("type=loaded");
	const Vyr::LinuxWebPage& page = *game.View().GetPage();
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while ((page.GetPixels().empty() || page.GetPixels()[0] != 0xff0000ffu) && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	// The view is 100 by 50 content units, and at two pixels per unit the page is 200 by 100.
	EXPECT_EQ(200, page.GetFrameWidth());
	EXPECT_EQ(100, page.GetFrameHeight());
	std::vector<uint8_t> pixels;
	// The premultiplied red, green, blue and alpha at a window pixel.
	const auto at = [&](int x, int y)
	{
		const uint8_t* p = pixels.data() + (size_t(y) * 640 + size_t(x)) * 4;
		return std::vector<int>{p[0], p[1], p[2], p[3]};
	};
	// The step comes first because a property changed by the script moves the native view only
	// when a frame places it. The buffer is emptied so that nothing of the previous painting is
	// left, and at() reads the new one through its reference.
	const auto paint = [&]
	{
		game.Step();
		pixels.clear();
		Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, 640, 960, pixels);
	};
	paint();
	// The centre (160, 240) is window pixel (320, 480), so the page covers x 220 to 420 and y 430
	// to 530. That puts 222 just inside, and 217 and row 428 just outside, where alpha must be 0.
	EXPECT_EQ(at(320, 480), (std::vector<int>{0, 0, 255, 255}));
	EXPECT_EQ(at(222, 480), (std::vector<int>{0, 0, 255, 255}));
	EXPECT_EQ(0, at(217, 480)[3]);
	EXPECT_EQ(0, at(320, 428)[3]);

	game.Run("web.alpha = 0.5");
	paint();
	// The colour is premultiplied, so at half alpha blue falls to about 128 along with alpha. The
	// tolerance of 2 leaves room for rounding.
	EXPECT_NEAR(128, at(320, 480)[2], 2);
	EXPECT_NEAR(128, at(320, 480)[3], 2);

	// At x = 60 the centre is window pixel 120 and the page covers 20 to 220, so the old centre at
	// 320 must be clear again.
	game.Run("web.alpha = 1; web.x = 60");
	paint();
	EXPECT_EQ(at(120, 480), (std::vector<int>{0, 0, 255, 255}));
	EXPECT_EQ(0, at(320, 480)[3]);

	game.Run("web.isVisible = false");
	paint();
	EXPECT_EQ(0, at(120, 480)[3]);
}

TEST(NativeWebViewTest, AViewRemovedWhileItLoadsHearsNothingMore)
{
	ToolTest::ServerProcess server({"/usr/bin/python3", VYR_LOOPBACK_SERVER});
	WebGame game(kWebView);
	game.Run("web:request('" + server.Url() + "/respond?type=text/html&body=late&delay=2')");
	EXPECT_TRUE(Has(game.WaitFor("type=other"), "type=other"));
	// Makes sure that the load is still under way; otherwise the removal below would prove
	// nothing.
	ASSERT_TRUE(game.View().IsShowingActivity());
	// Removes the object and drops the script's last reference, then collects it, so nothing in
	// the script keeps the view alive. From here on View() must not be used, as the list is empty.
	game.Run("web:removeSelf() web = nil collectgarbage()");
	game.Step();
	EXPECT_TRUE(game.game.platform.GetNativeViews().GetViews().empty());
	// Three seconds outlast the two of the server's delay, so the answer would have arrived in
	// this time.
	EXPECT_TRUE(game.WaitFor("urlRequest", 3).empty());
	EXPECT_FALSE(Vyr::LinuxWebEngine::IfStarted()->IsBusy());
	// The page's web process has ended.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	// The process ends some time after the view has gone, so the count is polled. ReadProcess
	// treats an ended but unreaped process as gone, so the count can reach 0 before it is reaped.
	while (WebProcesses() > 0 && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	EXPECT_EQ(0, WebProcesses());
}

TEST(NativeWebViewTest, AStoppedLoadEndsWithoutLoadedOrActivity)
{
	ToolTest::ServerProcess server({"/usr/bin/python3", VYR_LOOPBACK_SERVER});
	WebGame game(kWebView);
	game.Run("web:request('" + server.Url() + "/respond?type=text/html&body=late&delay=2')");
	EXPECT_TRUE(Has(game.WaitFor("type=other"), "type=other"));
	ASSERT_TRUE(game.View().IsShowingActivity());
	game.Run("web:stop()");
	// No frame runs between the stop and these checks: both flags must clear within the call
	// itself.
	EXPECT_FALSE(game.View().IsLoading());
	EXPECT_FALSE(game.View().IsShowingActivity());
	// Waits past the server's two-second delay, so a load that was not really stopped would show
	// up.
	EXPECT_FALSE(Has(game.Settle(3), "type=loaded"));
	EXPECT_TRUE(game.View().GetPage()->GetUrl().find("late") == std::string::npos);
}

// The two requests differ only after the '#', so the second stays in the same document. The script
// still hears the request, but the view never counts as loading.
TEST(NativeWebViewTest, AJumpInsideThePageShowsNoActivity)
{
	WebGame game(kWebView);
	game.Write("long.html", "<p id='top'>top</p><p style='margin-top:2000px' id='end'>end</p>");
	game.Run("web:request('long.html#top', system.DocumentsDirectory)");
	game.WaitFor("type=loaded");
	game.Run("web:request('long.html#end', system.DocumentsDirectory)");
	EXPECT_FALSE(game.View().IsLoading());
	EXPECT_FALSE(game.View().IsShowingActivity());
	EXPECT_TRUE(Has(game.WaitFor("#end"), "urlRequest type=other url=" + game.FileUrl("long.html#end")));
	EXPECT_EQ("true", game.Run("return web.bounces"));
	game.Run("web.bounces = false");
	EXPECT_FALSE(game.View().Bounces());
}

// Before the first load, any key with a value that has a native form can be set and read back. The
// first load ends this: the same keys are then unknown, even those set earlier.
TEST(NativeWebViewTest, ConfigurationKeysAreNativePropertiesUntilTheFirstLoad)
{
	WebGame game("web = native.newWebView(160, 240, 300, 400)\n");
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

	// A WebKit setting among them takes effect: without scripts the page keeps its title.
	EXPECT_EQ("true", game.Run("return web:setNativeProperty('javaScriptEnabled', false)"));
	game.Run("web:addEventListener('urlRequest', record)");
	// This is the first load, so the settings above take effect here. If scripts ran, the hash
	// change would be heard as an event whose URL holds "#ran".
	game.Run("web:load([[<script>location.hash = 'ran'</script>]])");
	game.WaitFor("type=loaded");
	EXPECT_FALSE(Has(game.Settle(0.3), "#ran"));
	game.ClearLog();
	EXPECT_EQ("nil", game.Run("return web:getNativeProperty('agentName')"));
	EXPECT_TRUE(game.Logged("[object.getNativeProperty()] The native object does not support the key (agentName)"));
	EXPECT_EQ("false", game.Run("return web:setNativeProperty('mediaPlaysInline', false)"));
	EXPECT_TRUE(
		game.Logged("[object.setNativeProperty()] The native object does not support the key (mediaPlaysInline)"));
}

class NativeWebPopupTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A Lua listener that records its event and replies with the global "answer". Tests change
		// the reply by setting that global, without showing the popup again. It starts as true,
		// which keeps the popup open.
		game.Run("std = function(e) record(e) return answer end answer = true");
		game.Write("page.html", kPageOne);
		game.Write("two.html", "<p>two</p>");
	}
	// The platform's popup object can be asked about its state while closed too. GetPage, however,
	// is used only while the popup is open.
	Vyr::LinuxWebPopup& Popup() { return game.game.platform.GetLinuxWebPopup(); }

	WebGame game;
};

TEST_F(NativeWebPopupTest, FullScreenAndRectangleForms)
{
	game.Run("native.showWebPopup(10, 10, 0, 100, 'page.html')");
	EXPECT_TRUE(game.Logged("Bad parameters to native.showWebPopup() width (0) and height (100) must be positive"));
	EXPECT_FALSE(Popup().IsOpen());
	// Without a rectangle the popup takes the whole 320 by 480 screen, so page and screen
	// coordinates are the same. The clicks in the tests below count on that.
	game.Run("native.showWebPopup('page.html', { baseUrl = system.DocumentsDirectory })");
	ASSERT_TRUE(Popup().IsOpen());
	EXPECT_FLOAT_EQ(0.0f, Popup().GetScreenRect().xMin);
	EXPECT_FLOAT_EQ(320.0f, Popup().GetScreenRect().xMax);
	EXPECT_FLOAT_EQ(480.0f, Popup().GetScreenRect().yMax);
	EXPECT_TRUE(Popup().IsLoading());
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (Popup().IsLoading() && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	EXPECT_FALSE(Popup().IsLoading());
	EXPECT_EQ(game.FileUrl("page.html"), Popup().GetPage()->GetUrl());
	// The first call closes the popup and says true; the second finds none open and says false.
	EXPECT_EQ("true", game.Run("return native.cancelWebPopup()"));
	EXPECT_EQ("false", game.Run("return native.cancelWebPopup()"));
	EXPECT_EQ(nullptr, game.game.platform.GetNativeViews().GetPopup());

	game.Run("native.showWebPopup(10, 20, 100, 50, 'page.html', { baseUrl = system.DocumentsDirectory })");
	// The numbers are left, top, width and height: the bottom edge is 20 + 50 = 70.
	EXPECT_FLOAT_EQ(10.0f, Popup().GetScreenRect().xMin);
	EXPECT_FLOAT_EQ(70.0f, Popup().GetScreenRect().yMax);
	game.Run("native.showWebPopup(42)");
	EXPECT_TRUE(game.Logged("Bad parameter to native.showWebPopup() string expected for url parameter"));
	// The faulty call is refused as a whole and leaves the popup from the previous call open.
	EXPECT_TRUE(Popup().IsOpen());
}

TEST_F(NativeWebPopupTest, AListenerAnsweringFalseClosesThePopupAndIsDropped)
{
	game.Run("native.showWebPopup('page.html', { baseUrl = system.DocumentsDirectory, urlRequest = std })");
	ASSERT_TRUE(Popup().IsOpen());
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while ((Popup().IsLoading() || !Popup().GetPage()->GetFrameSerial()) && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	// Waits for the second picture for at most one second and then goes on either way.
	game.WaitForPicture(*Popup().GetPage(), 1);
	// The page opened asked nothing.
	EXPECT_TRUE(game.fHeard.empty());
	// The listener reads this global when it is called, so the next navigation is answered with
	// false.
	game.Run("answer = false");
	ASSERT_TRUE(game.Click(50, 20));
	// The popup's events carry no type, unlike those of a web view.
	EXPECT_EQ(game.WaitFor("two.html"), (Lines{"urlRequest url=" + game.FileUrl("two.html")}));
	EXPECT_FALSE(Popup().IsOpen());
	// Reopened without options: no listener any more, so nothing is asked.
	game.Run("native.showWebPopup('page.html', { baseUrl = system.DocumentsDirectory })");
	// Leads the open popup to another page. The options of the earlier call must not linger: with
	// the old listener still in place, its false would be heard here as an event.
	game.Run("native.showWebPopup('two.html')");
	EXPECT_TRUE(game.Settle(0.5).empty());
}

TEST_F(NativeWebPopupTest, AFailedLoadClosesUnlessTheListenerKeepsIt)
{
	// Nobody is asked about this failure, so the popup closes by itself.
	game.Run("native.showWebPopup('missing.html', { baseUrl = system.DocumentsDirectory })");
	game.Settle(2);
	EXPECT_FALSE(Popup().IsOpen());
	game.Run("native.showWebPopup('missing.html', { baseUrl = system.DocumentsDirectory, urlRequest = std })");
	const Lines events = game.WaitFor("errorCode");
	ASSERT_EQ(1u, events.size()) << Joined(events);
	EXPECT_EQ(0u, events[0].find("urlRequest url=" + game.FileUrl("missing.html") + " errorCode="));
	// The listener answered true, so the popup stays although its page could not be loaded.
	EXPECT_TRUE(Popup().IsOpen());
	game.Run("answer = false; native.showWebPopup('no-scheme', { urlRequest = std })");
	// A URL without a scheme is refused inside the call, so the popup is closed before any frame
	// runs.
	EXPECT_FALSE(Popup().IsOpen());
	EXPECT_TRUE(game.Logged("could not load no-scheme: the URL 'no-scheme' has no scheme"));
}

TEST_F(NativeWebPopupTest, ARestrictedPortAndADeadWebProcessAreFailedLoads)
{
	game.Run("native.showWebPopup('http://127.0.0.1:9/', { urlRequest = std })");
	Lines events = game.WaitFor("errorCode");
	ASSERT_EQ(1u, events.size()) << Joined(events);
	EXPECT_EQ(0u, events[0].find("urlRequest url=http://127.0.0.1:9/ errorCode=")) << events[0];
	// The empty page that WebKit shows for such a port must not lead to a second event.
	EXPECT_TRUE(game.Settle(0.5).empty());
	EXPECT_TRUE(Popup().IsOpen());

	game.Run("native.showWebPopup('page.html', { baseUrl = system.DocumentsDirectory, urlRequest = std })");
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (Popup().IsLoading() && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	for (const long pid : WebProcessIds())
	{
		kill(pid_t(pid), SIGKILL);
	}
	// Set before any frame runs after the kill, so the failure is sure to be answered with false
	// and close the popup.
	game.Run("answer = false");
	events = game.WaitFor("errorCode");
	ASSERT_EQ(1u, events.size()) << Joined(events);
	EXPECT_EQ(0u, events[0].find("urlRequest url=" + game.FileUrl("page.html") + " errorCode=")) << events[0];
	EXPECT_FALSE(Popup().IsOpen());
}

TEST_F(NativeWebPopupTest, ABaseUrlTextAndTheBackgroundKey)
{
	ToolTest::ServerProcess server({"/usr/bin/python3", VYR_LOOPBACK_SERVER});
	// The text stops before the value of hasBackground; the two calls add "false })" and "true
	// })". The page's address is relative and must be joined to the server's URL.
	const std::string show = "native.showWebPopup(0, 0, 100, 100, 'respond?type=text/html&body=x', { baseUrl = '" +
		server.Url() + "/', hasBackground = ";
	game.Run(show + "false })");
	ASSERT_TRUE(Popup().IsOpen());
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while ((Popup().IsLoading() || !Popup().GetPage()->GetFrameSerial()) && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	game.WaitForPicture(*Popup().GetPage());
	EXPECT_EQ(server.Url() + "/respond?type=text/html&body=x", Popup().GetPage()->GetUrl());
	EXPECT_FALSE(Popup().HasBackground());
	std::vector<uint8_t> pixels;
	// Pixel (90, 90) lies inside the 100 by 100 popup but away from the single letter at its top.
	// Four bytes per pixel put its red at (90 * 320 + 90) * 4 and its alpha three bytes later.
	Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, 320, 480, pixels);
	// Beside the page's text, the game shows through.
	EXPECT_EQ(0, pixels[(90 * 320 + 90) * 4 + 3]);

	// Shown again while open: the same page, now white behind.
	game.Run(show + "true })");
	EXPECT_TRUE(Popup().HasBackground());
	game.WaitForPicture(*Popup().GetPage());
	Vyr::NativeViewsPainter::Paint(game.game.platform.GetNativeViews(), nullptr, 320, 480, pixels);
	EXPECT_EQ(255, pixels[(90 * 320 + 90) * 4 + 3]);
	// Full alpha could be any solid colour; full red as well tells it from black.
	EXPECT_EQ(255, pixels[(90 * 320 + 90) * 4]);
}

TEST_F(NativeWebPopupTest, CallsFromTheListenerAreRefused)
{
	// The listener tries both calls while it is being asked, then returns true so that the popup
	// should stay open. The global "answered" keeps what the cancel call returned.
	game.Run("function nested(e) record(e) native.showWebPopup('page.html') answered = native.cancelWebPopup() "
			 "return true end");
	game.Run("native.showWebPopup('page.html', { baseUrl = system.DocumentsDirectory, urlRequest = nested })");
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while ((Popup().IsLoading() || !Popup().GetPage()->GetFrameSerial()) && std::chrono::steady_clock::now() < until)
	{
		game.Step();
	}
	game.WaitForPicture(*Popup().GetPage(), 1);
	ASSERT_TRUE(game.Click(50, 20));
	EXPECT_TRUE(Has(game.WaitFor("two.html"), "urlRequest url=" + game.FileUrl("two.html")));
	EXPECT_TRUE(game.Logged("Cannot call native.showWebPopup() from another native.showWebPopup()"));
	EXPECT_TRUE(game.Logged("Cannot call native.cancelWebPopup() from native.showWebPopup() listener"));
	// A refused cancel returns nothing at all, unlike the true or false of a call that is allowed.
	EXPECT_EQ("nil", game.Run("return answered"));
	EXPECT_TRUE(Popup().IsOpen());
}

TEST(LinuxWebUrlTest, ResolvesRelativeUrlsAndRefusesWhatPagesMayNotOpen)
{
	const struct
	{
		const char* url;
		const char* base;
		const char* expected;
	} kResolved[] = {
		{"b.html", "https://x.org/a/index.html", "https://x.org/a/b.html"},
		{"b.html", "file:///games/docs/", "file:///games/docs/b.html"},
		{"/top.html", "https://x.org/a/index.html", "https://x.org/top.html"},
		{"mailto:a@b.c", "https://x.org/", "mailto:a@b.c"},
		{"plain", "", "plain"},
	};
	for (const auto& c : kResolved)
	{
		// A relative name replaces the last part of the base path, one that starts with a slash
		// replaces the whole path, and a URL with its own scheme ignores the base.
		EXPECT_EQ(c.expected, Vyr::LinuxWebUrl::Resolve(c.url, c.base)) << c.url;
	}
	// One folder is given with a closing slash and one without, and both must work.
	// "/games/onemore" begins with the same letters as "/games/one" but is another folder, so
	// comparing bare prefixes would let it through.
	const std::vector<std::string> folders = {"/games/one", "/games/two/"};
	const struct
	{
		const char* url;
		bool allowed;
	} kOpened[] = {
		{"https://x.org/", true},
		{"HTTP://x.org/", true},
		{"about:blank", true},
		{"file:///games/one/page.html", true},
		{"file:///games/two/sub/page%20two.html?x#y", true},
		{"file://localhost/games/one/a.html", true},
		{"file:///games/one/../secret.html", false},
		{"file:///games/onemore/a.html", false},
		{"file://elsewhere/games/one/a.html", false},
		{"file:///etc/passwd", false},
		{"javascript:alert(1)", false},
		{"data:text/html,hi", false},
		{"game://level", false},
		{"no-scheme", false},
	};
	for (const auto& c : kOpened)
	{
		// Refusal returns the reason as text, and empty text means that the URL may be opened. For
		// files the path counts after ".." is resolved, so "/games/one/../secret.html" is outside,
		// and the host must be absent or localhost.
		EXPECT_EQ(c.allowed, Vyr::LinuxWebUrl::Refusal(c.url, folders).empty()) << c.url;
	}
}

} // namespace

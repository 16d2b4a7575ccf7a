// The notifications plug-in played by games: local notifications delivered while the game runs
// and kept across runs, remote ones and the registration from the push driver, the desktop's
// notification service on a private session bus (with a small notification server of the
// test's own), and a centre that never answers.

#include "ServiceGameHost.h"

#include "Vyr_NotificationEvent.h"

#include "support/ToolProcess.h"

#include "NotificationSchedule.h"
#include "UserNotificationCenter.h"

#include <dbus/dbus.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VyrTest
{
namespace
{

// Two shapes of remote message: this one nests its alert, badge and sound under "aps", the next
// one has a "notification" table with the sender's fields and a custom "level" beside it.
const char kAps[] = R"({"aps": {"alert": {"body": "From aps", "action-loc-key": "View"}, "badge": 4, "sound": "chime"},
	"custom": {"gift": "gem"}})";
const char kService[] = R"({"notification": {"title": "Hello", "body": "From the service"}, "from": "123",
	"gcm.message_id": "m1", "google.c.a.e": "1", "collapse_key": "k", "level": "7"})";

// Seconds since the Unix epoch with their fraction, the scale on which fireDate is compared.
double Now()
{
	return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Searches the game's whole data folder, so the tests need not know where beneath it the schedule
// is kept. The result is empty when the game has written none.
std::string SchedulePath(const ServiceGame& game)
{
	for (const auto& entry : std::filesystem::recursive_directory_iterator(game.DataRoot()))
	{
		if (entry.path().filename() == "schedule.json")
		{
			return entry.path().string();
		}
	}
	return "";
}

// Plays the push driver and the centre for the "notifications" game; with a token the driver
// answers the registrations with it, else with an error.
void PlayNotificationsGame(ServiceGame& game, const std::vector<unsigned char>* token,
	std::vector<Kit::LocalNotification>* firstPending = nullptr)
{
	// The centre is one object shared by all tests of the process, so the status and the answer
	// are set anew here instead of being taken as an earlier test left them.
	Kit::UserNotificationCenter& center = Kit::UserNotificationCenter::shared();
	center.setAuthorizationStatus(Kit::UserNotificationCenter::notDetermined);
	center.setAuthorizationAnswer(true);
	if (token)
	{
		center.setDeviceToken(*token);
		// The game gets the expected token as text, made from the same bytes the driver is given,
		// so it can compare what its listener receives.
		setenv("VYR_TEST_TOKEN", Orvane::IPhoneRemoteNotificationRegistrationEvent::TokenText(*token).c_str(), 1);
	}
	else
	{
		center.setRegistrationError("no connection to the push service");
		setenv("VYR_TEST_TOKEN", "error", 1);
	}
	center.deliverRemote(kAps);
	center.deliverRemote(kService);
	// The authorisation's answer comes from another thread, in its own time.
	game.Run(
		nullptr,
		[&](Vyr::Runtime&)
		{
			// Keeps the first list that is not empty. A later one would lack notifications that
			// have since been delivered or cancelled, and the caller needs the fire dates as they
			// were scheduled.
			if (firstPending && firstPending->empty())
			{
				*firstPending = center.pending();
			}
		},
		[](const std::string& log)
		{ return log.find("UNUserNotificationCenter permissions granted") != std::string::npos; });
}

// One way for the registration to end; the name also becomes the suffix of the test's name.
struct RegistrationCase
{
	const char* name;
	bool withToken;
};

class NotificationGame : public ::testing::TestWithParam<RegistrationCase>
{
};

TEST_P(NotificationGame, LocalRemoteAndRegistration)
{
	// Without this a desktop session's own bus would be used, and the checks for "no session bus"
	// at the end would depend on the machine.
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	ServiceGame game("notifications");
	// Bytes below sixteen keep their leading zero.
	const std::vector<unsigned char> token = {0x00, 0x0f, 0xa0, 0xff, 0x01};
	std::vector<Kit::LocalNotification> firstPending;
	// Taken before the game starts. Together with a later Now() it brackets the unknown moment of
	// the scheduling call.
	const double before = Now();
	PlayNotificationsGame(game, GetParam().withToken ? &token : nullptr, &firstPending);
	game.ExpectPassed();

	const char* const kLines[] = {
		"notifications.getDeviceToken(), Expected no arguments, got 1",
		"notifications.scheduleNotification(time [,options]), Expected 1 or 2 arguments, got 0",
		"notifications.subscribe( topic ), notification.subscribe only work in Firebase plugin",
		"notifications.unsubscribe( topic ), options.topic (string) expected, got number",
		"notifications.subscribe( topic ), Expected 1 argument, got 0",
		"notifications.registerForPushNotifications( [ options ] ), Invalid option 'bogus'",
		"notifications.registerForPushNotifications( [ options ] ), options.useFCM is true but no Firebase framework is linked!",
		"UNUserNotificationCenter permissions granted",
		"we have a notification",
		"plugin.notifications.v2: 1.0.1",
	};
	for (const char* line : kLines)
	{
		EXPECT_NE(std::string::npos, game.log.find(line)) << line;
	}
	// The same game runs in both cases; this line belongs only to the one in which the driver
	// answers with an error.
	if (!GetParam().withToken)
	{
		EXPECT_NE(std::string::npos,
			game.log.find("OrvaneNotificationsDelegate: didFailToRegisterForRemoteNotificationsWithError: no connection to the push service"));
	}

	// A time of 60 is a minute from the call; month 13 is this month, at 08:00 UTC on day 1.
	ASSERT_EQ(2u, firstPending.size());
	// The call came after `before` and ahead of this line, so its moment plus 60 seconds must lie
	// between the two bounds, however slow the run was.
	EXPECT_GE(firstPending[0].fireDate, before + 60);
	EXPECT_LE(firstPending[0].fireDate, Now() + 60);
	const time_t now = time(nullptr);
	struct tm local = {};
	localtime_r(&now, &local);
	struct tm expected = {};
	// tm_year counts from 1900, so 2030 is stored as 130, and tm_mon is copied as it stands
	// because both structures count months from 0. timegm() reads the fields as UTC, so the 8
	// means 08:00 UTC in any time zone of the machine; only the month comes from local time.
	expected.tm_year = 2030 - 1900;
	expected.tm_mon = local.tm_mon;
	expected.tm_mday = 1;
	expected.tm_hour = 8;
	EXPECT_EQ(double(timegm(&expected)), firstPending[1].fireDate);

	// What is left is in the file the next run reads.
	const std::vector<Kit::LocalNotification> left = Kit::UserNotificationCenter::shared().pending();
	// Of the two that were pending early in the run, the one a minute ahead has left the list by
	// its end and the one for 2030 stays.
	ASSERT_EQ(1u, left.size());
	EXPECT_EQ("In 2030", left[0].body);
	// Opens the file anew instead of asking the centre, so this checks what was written to disk.
	// The dates are compared exactly: a date rounded on its way through the file would fail.
	Kit::NotificationSchedule kept(SchedulePath(game));
	ASSERT_EQ(1u, kept.pending().size());
	EXPECT_EQ(firstPending[1].fireDate, kept.pending()[0].fireDate);

	// No session bus: the desktop calls are recorded as not delivered.
	Kit::UserNotificationCenter::shared().desktop().flush();
	const std::vector<Kit::DesktopNotifier::Call> calls = Kit::UserNotificationCenter::shared().desktop().calls();
	// A notification that cannot be shown still leaves a record with its error, so the number of
	// calls is the same as with a bus.
	ASSERT_EQ(2u, calls.size());
	for (const Kit::DesktopNotifier::Call& call : calls)
	{
		EXPECT_FALSE(call.delivered);
		EXPECT_EQ("no session bus", call.error);
	}
}

// The names come out as Registration/NotificationGame.LocalRemoteAndRegistration/token and the
// same with /error. GoogleTest needs them unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Registration, NotificationGame,
	::testing::Values(RegistrationCase{"token", true}, RegistrationCase{"error", false}),
	[](const ::testing::TestParamInfo<RegistrationCase>& info)
	{ return std::string(info.param.name); });

// Two runs share one data folder: the first leaves a schedule behind, the test adds to it, and a
// second game then starts on that file.
TEST(NotificationGameRestart, TheScheduleSurvivesAndTheMissedOneOpensTheGame)
{
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	ServiceGame game("notifications");
	const std::vector<unsigned char> token = {1, 2, 3};
	PlayNotificationsGame(game, &token);
	game.ExpectPassed();
	{
		// It fell due while the game was not running.
		Kit::NotificationSchedule schedule(SchedulePath(game));
		// Written straight into the file between the runs, five seconds in the past. With the one
		// for 2030 left by the first run that makes two. The block ends this schedule object
		// before the second game opens the file.
		Kit::LocalNotification missed;
		missed.fireDate = Now() - 5;
		missed.body = "Missed";
		schedule.add(missed);
		ASSERT_EQ(2u, schedule.pending().size());
	}
	// A value other than zero, so that the zero expected after the run shows a real change.
	Kit::UserNotificationCenter::shared().setBadge(3);
	game.Replace("notifications_restart");
	game.Run();
	game.ExpectPassed();
	EXPECT_TRUE(Kit::UserNotificationCenter::shared().pending().empty()) << "cancelNotification() cancels all";
	EXPECT_EQ(0, Kit::UserNotificationCenter::shared().badge());
	// The centre's list was checked above; this reads the file again, since a cancellation that
	// stayed in memory would bring the notifications back at the next start.
	EXPECT_TRUE(Kit::NotificationSchedule(SchedulePath(game)).pending().empty());
}

TEST(NotificationGameEnabled, ACentreThatNeverAnswersIsNotEnabled)
{
	// The status is authorized on purpose: the missing answer is then the one thing that can make
	// the game see notifications as not enabled.
	Kit::UserNotificationCenter::shared().setAuthorizationStatus(Kit::UserNotificationCenter::authorized);
	Kit::UserNotificationCenter::shared().holdStatusAnswers(true);
	ServiceGame game("notifications_enabled");
	game.Run();
	game.ExpectPassed();
	// The centre is shared, so a later test would wait for held answers if this were left on.
	Kit::UserNotificationCenter::shared().holdStatusAnswers(false);
}

// The desktop's notification service, as small as the test needs: it owns the service's name
// on the bus and answers each Notify with a new id, keeping the summary and body.
class NotificationServer
{
public:
	// The order matters: a connection must be registered with the bus before it can ask for a
	// name, and the thread starts once the name is owned. When the constructor returns without a
	// failure, a client can therefore find the service. A failure is added without stopping the
	// test, and the thread is then never started, which the destructor allows for.
	explicit NotificationServer(const std::string& address)
	{
		DBusError error;
		dbus_error_init(&error);
		// A private connection is not shared with other users of libdbus in this process, so this
		// class may close it, and has to do so before dropping its reference.
		fConnection = dbus_connection_open_private(address.c_str(), &error);
		if (!fConnection || !dbus_bus_register(fConnection, &error) ||
			dbus_bus_request_name(fConnection, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
				DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
		{
			ADD_FAILURE() << "the notification server could not start: " << (error.message ? error.message : "");
			dbus_error_free(&error);
			return;
		}
		fThread = std::thread([this]
			{ Serve(); });
	}
	~NotificationServer()
	{
		// The thread has to end before the connection is closed, because Serve() uses it until
		// then. It notices the flag within about 50 milliseconds, the longest it waits for
		// traffic.
		fStop = true;
		if (fThread.joinable())
		{
			fThread.join();
		}
		if (fConnection)
		{
			dbus_connection_close(fConnection);
			dbus_connection_unref(fConnection);
		}
	}

	std::vector<std::pair<std::string, std::string>> Received()
	{
		// A copy made under the lock, as the serving thread may still be adding entries.
		std::lock_guard<std::mutex> lock(fMutex);
		return fReceived;
	}

private:
	void Serve()
	{
		dbus_uint32_t next = 1;
		// Waits up to 50 milliseconds for traffic and then looks at fStop again; a lost connection
		// ends the loop too. One read can bring several messages, so the inner loop empties the
		// queue before the next wait.
		while (!fStop && dbus_connection_read_write(fConnection, 50))
		{
			while (DBusMessage* message = dbus_connection_pop_message(fConnection))
			{
				// Other messages, such as the bus's own signals, are dropped without a reply.
				if (dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify"))
				{
					const char* app = nullptr;
					dbus_uint32_t replaces = 0;
					const char* icon = nullptr;
					const char* summary = nullptr;
					const char* body = nullptr;
					// Reads the first five arguments and leaves the rest of the call unread. The
					// strings point into the message, so they are copied into fReceived before the
					// message is released.
					if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32, &replaces,
							DBUS_TYPE_STRING, &icon, DBUS_TYPE_STRING, &summary, DBUS_TYPE_STRING, &body, DBUS_TYPE_INVALID))
					{
						std::lock_guard<std::mutex> lock(fMutex);
						fReceived.emplace_back(summary, body);
					}
					// Sent even when the arguments could not be read, so that the caller is not
					// left waiting for an answer.
					DBusMessage* reply = dbus_message_new_method_return(message);
					dbus_message_append_args(reply, DBUS_TYPE_UINT32, &next, DBUS_TYPE_INVALID);
					++next;
					// The connection keeps its own reference to a message it has still to send, so
					// ours can be dropped at once.
					dbus_connection_send(fConnection, reply, nullptr);
					dbus_message_unref(reply);
				}
				dbus_message_unref(message);
			}
		}
	}

	DBusConnection* fConnection = nullptr;
	std::thread fThread;
	// Set by the destructor and read on the serving thread, hence atomic.
	std::atomic<bool> fStop{false};
	std::mutex fMutex;
	// Guarded by fMutex: Serve() adds to it while the test may be reading.
	std::vector<std::pair<std::string, std::string>> fReceived;
};

// A session bus of the test's own, ended with the test.
class PrivateBus
{
public:
	PrivateBus()
	{
		int pipe[2];
		if (::pipe(pipe) != 0)
		{
			throw std::runtime_error("pipe");
		}
		// With --nofork the daemon stays the process that was spawned, so fPid is the right one to
		// signal and wait for later.
		fPid = ToolTest::Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address"}, pipe[1], pipe[0]);
		::close(pipe[1]);
		// The daemon's warnings share the pipe; it stays open, so that none of them ends the daemon.
		fOutput = pipe[0];
		std::string line;
		char c = 0;
		// Reads byte by byte up to the first complete line that starts with "unix:"; other lines,
		// such as warnings, are thrown away. Our copy of the write end is closed, so if the daemon
		// exits early the read returns 0 and the address stays empty, which the tests assert
		// against.
		while (fAddress.empty() && ::read(fOutput, &c, 1) == 1)
		{
			if (c != '\n')
			{
				line += c;
			}
			else if (line.rfind("unix:", 0) == 0)
			{
				fAddress = line;
			}
			else
			{
				line.clear();
			}
		}
	}
	~PrivateBus()
	{
		::close(fOutput);
		// The check matters because kill() with a pid of -1 signals every process the user may
		// signal. Waiting afterwards leaves no zombie behind.
		if (fPid > 0)
		{
			::kill(fPid, SIGTERM);
			::waitpid(fPid, nullptr, 0);
		}
	}
	const std::string& Address() const { return fAddress; }

private:
	pid_t fPid = -1;
	int fOutput = -1;
	std::string fAddress;
};

TEST(NotificationGameDesktop, DueNotificationsReachTheSessionBusService)
{
	// Declared before the server, so that the server's connection is closed while the daemon still
	// runs.
	PrivateBus bus;
	ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no address";
	NotificationServer server(bus.Address());
	// Set once the server owns its name, so no notification can be sent before there is someone to
	// answer it.
	setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
	ServiceGame game("notifications");
	const std::vector<unsigned char> token = {0xab};
	PlayNotificationsGame(game, &token);
	game.ExpectPassed();
	// Flushed before the records and the server's list are read, so that deliveries still under
	// way are counted.
	Kit::UserNotificationCenter::shared().desktop().flush();
	for (const Kit::DesktopNotifier::Call& call : Kit::UserNotificationCenter::shared().desktop().calls())
	{
		EXPECT_TRUE(call.delivered) << call.error;
	}
	std::vector<std::pair<std::string, std::string>> received = server.Received();
	// Sorted because the order of arrival is not what is tested. The pairs are summary and body,
	// so "Plain" is a summary whose body is empty.
	std::sort(received.begin(), received.end());
	EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Plain", ""}, {"Title", "Body"}}), received);
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Text that is not UTF-8 is shown with U+FFFD (libdbus would end the game on it), numbers no
// integer holds are clamped, and a schedule that cannot be written keeps nothing of the call.
TEST(NotificationGameDesktop, OddTextAndNumbersAndAFailedSave)
{
	PrivateBus bus;
	ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no address";
	NotificationServer server(bus.Address());
	setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
	ServiceGame game("notifications_odd");
	game.Run();
	game.ExpectPassed();
	Kit::UserNotificationCenter::shared().desktop().flush();
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	std::vector<std::pair<std::string, std::string>> received = server.Received();
	std::sort(received.begin(), received.end());
	// The three bytes EF BF BD are U+FFFD in UTF-8, one for each bad byte in these texts.
	EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"T\xEF\xBF\xBD", "Body"}, {"bad \xEF\xBF\xBD byte", ""}}), received);
	const char* const kWarnings[] = {
		"WARNING: notifications.scheduleNotification(time [,options]), alert is not UTF-8 text; its bad bytes are shown as U+FFFD",
		"WARNING: notifications.scheduleNotification(time [,options]), sound is not UTF-8 text",
		"WARNING: notifications.scheduleNotification(time [,options]), title is not UTF-8 text",
		"WARNING: notifications.scheduleNotification(time [,options]), year (1e+300) is out of range; 9999 is used",
		"day is NaN; ",
		"min (-1e+300) is out of range; -100000000 is used",
		"badge (1e+300) is out of range; 2147483647 is used",
		"badge is NaN; 0 is used",
		"main.lua:24:notifications.scheduleNotification(time [,options]), the notification could not be kept: could not write the notification schedule",
	};
	for (const char* warning : kWarnings)
	{
		EXPECT_NE(std::string::npos, game.log.find(warning)) << warning << "\n"
															 << game.log;
	}
	std::vector<std::string> left;
	// Read from the file and not from the centre: the clamped badges must have been saved as such,
	// and the notification whose save failed must be absent.
	const Kit::NotificationSchedule kept(SchedulePath(game));
	for (const Kit::LocalNotification& notification : kept.pending())
	{
		left.push_back(notification.body + " " + std::to_string(notification.badge));
	}
	std::sort(left.begin(), left.end());
	EXPECT_EQ((std::vector<std::string>{"Far 2147483647", "Kept 0", "NaN badge 0"}), left);
	// These are still pending in the shared centre and would otherwise be there when a later test
	// starts.
	Kit::UserNotificationCenter::shared().cancelAll();
}

TEST(NotificationSchedule, ADamagedFileIsAnEmptyScheduleThatSaysSo)
{
	TemporaryFolder folder("vyr-schedule");
	const std::string path = folder.Path() + "/schedule.json";
	// JSON that stops inside its list. The temporary stream closes at the end of the statement, so
	// the text is on disk before the schedule opens it.
	std::ofstream(path) << "{\"notifications\": [";
	Kit::NotificationSchedule damaged(path);
	EXPECT_TRUE(damaged.pending().empty());
	EXPECT_NE(std::string::npos, damaged.error().find("is damaged"));
	Kit::LocalNotification late, early;
	late.fireDate = 20;
	early.fireDate = 10;
	// The later one is added first, so the order of the result below can come only from the fire
	// dates, 10 before 20. A successful add also clears the error left by the damaged file.
	const std::uint64_t lateId = damaged.add(late);
	damaged.add(early);
	EXPECT_TRUE(damaged.error().empty());
	const std::vector<Kit::LocalNotification> due = damaged.takeDue(30);
	ASSERT_EQ(2u, due.size());
	EXPECT_EQ(10, due[0].fireDate) << "earliest first";
	EXPECT_EQ(lateId, due[1].identifier);
	// A fresh object on the same path shows that takeDue() removed the two from the file as well,
	// so they would not be delivered again after a restart.
	EXPECT_TRUE(Kit::NotificationSchedule(path).pending().empty());
}

} // namespace
} // namespace VyrTest

// libdbus is used on a private connection made for each call, so nothing is shared with other
// users of the bus in the process and no main loop is needed: the call blocks the notifier's
// thread for at most the answer's time-out.
#include "DesktopNotifier.h"

#include "NotificationText.h"

#include <dbus/dbus.h>

#include <cstdlib>

namespace Kit {

namespace {

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr int answerTimeoutMs = 2000;

struct Connection {
    DBusConnection* connection = nullptr;
    ~Connection()
    {
        if (connection) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

} // namespace

DesktopNotifier::DesktopNotifier(std::string appName)
    : appName_(std::move(appName))
    , worker_([this] { run(); })
{
}

DesktopNotifier::~DesktopNotifier()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void DesktopNotifier::show(std::string summary, std::string body)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({ std::move(summary), std::move(body), false, {} });
    }
    wake_.notify_all();
}

void DesktopNotifier::flush()
{
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<DesktopNotifier::Call> DesktopNotifier::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void DesktopNotifier::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        Call call = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        Call made = notify(appName_, call.summary, call.body);
        lock.lock();
        calls_.push_back(std::move(made));
        busy_ = false;
        idle_.notify_all();
    }
}

DesktopNotifier::Call DesktopNotifier::notify(const std::string& appName, const std::string& summary, const std::string& body)
{
    Call call { summary, body, false, {} };
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        call.error = "no session bus";
        return call;
    }
    DBusError error;
    dbus_error_init(&error);
    Connection bus;
    bus.connection = dbus_connection_open_private(address, &error);
    if (!bus.connection || !dbus_bus_register(bus.connection, &error)) {
        call.error = error.message ? error.message : "the session bus does not answer";
        dbus_error_free(&error);
        return call;
    }
    if (!dbus_bus_name_has_owner(bus.connection, serviceName, &error)) {
        call.error = error.message ? error.message : "no notification service on the session bus";
        dbus_error_free(&error);
        return call;
    }
    DBusMessage* message = dbus_message_new_method_call(serviceName, "/org/freedesktop/Notifications", serviceName, "Notify");
    if (!message) {
        call.error = "out of memory";
        return call;
    }
    // libdbus ends the process on a string that is not UTF-8, and the schedule file can be
    // edited by hand: every string is made valid here, whatever its source.
    std::string texts[] = { appName, summary, body };
    for (std::string& text : texts) {
        text = text.c_str();
        replaceInvalidUTF8(text);
        if (!dbus_validate_utf8(text.c_str(), nullptr)) {
            text.clear();
        }
    }
    const char* app = texts[0].c_str();
    const char* icon = "";
    const char* summaryText = texts[1].c_str();
    const char* bodyText = texts[2].c_str();
    dbus_uint32_t replaces = 0;
    dbus_int32_t timeout = -1;
    DBusMessageIter arguments, actions, hints;
    dbus_message_iter_init_append(message, &arguments);
    bool built = dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &app)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &replaces)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &icon)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &summaryText)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &bodyText)
        && dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &actions)
        && dbus_message_iter_close_container(&arguments, &actions)
        && dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &hints)
        && dbus_message_iter_close_container(&arguments, &hints)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &timeout);
    DBusMessage* reply = built ? dbus_connection_send_with_reply_and_block(bus.connection, message, answerTimeoutMs, &error) : nullptr;
    dbus_message_unref(message);
    if (!reply) {
        call.error = error.message ? error.message : "the notification could not be sent";
        dbus_error_free(&error);
        return call;
    }
    dbus_uint32_t id = 0;
    call.delivered = dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    if (!call.delivered) {
        call.error = error.message ? error.message : "the service's answer had no id";
        dbus_error_free(&error);
    }
    dbus_message_unref(reply);
    return call;
}

} // namespace Kit

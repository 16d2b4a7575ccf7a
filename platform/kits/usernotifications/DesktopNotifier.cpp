// libdbus is used on a private connection of the notifier's own, so nothing is shared with
// other users of the bus in the process and no main loop is needed: the notifier's thread makes
// the calls, blocking for at most the answer's time-out, and between them reads the service's
// signals while a clickable notification is shown. The signals come to that connection, the one
// that showed the notification, or to everyone, whom the connection's match rule takes in.
#include "DesktopNotifier.h"

#include "NotificationText.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <cstring>

namespace Kit {

namespace {

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr const char* servicePath = "/org/freedesktop/Notifications";
constexpr int answerTimeoutMs = 2000;
// How long the thread reads signals before it looks at its queue again.
constexpr int listenSliceMs = 50;
// Notifications the service never says it closed are forgotten past this many.
constexpr std::size_t keptClickable = 256;

// Some failures leave the error unset, such as a message that could not be built; `otherwise` then
// gives the text. Freeing the error also resets it, so the caller may use it again.
std::string errorText(DBusError& error, const char* otherwise)
{
    std::string text = error.message ? error.message : otherwise;
    dbus_error_free(&error);
    return text;
}

// Whether the service's capabilities hold "actions", which a click needs.
bool offersActions(DBusConnection* connection)
{
    DBusMessage* message = dbus_message_new_method_call(serviceName, servicePath, serviceName, "GetCapabilities");
    if (!message) {
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, message, answerTimeoutMs, &error);
    dbus_message_unref(message);
    // The error's text is not wanted here, but libdbus allocated it, so it is freed whether or not
    // a reply came.
    dbus_error_free(&error);
    if (!reply) {
        return false;
    }
    bool actions = false;
    DBusMessageIter arguments, names;
    if (dbus_message_iter_init(reply, &arguments) && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_ARRAY
        && dbus_message_iter_get_element_type(&arguments) == DBUS_TYPE_STRING) {
        dbus_message_iter_recurse(&arguments, &names);
        for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
            const char* name = nullptr;
            dbus_message_iter_get_basic(&names, &name);
            actions = actions || (name && std::strcmp(name, "actions") == 0);
        }
    }
    dbus_message_unref(reply);
    return actions;
}

} // namespace

// The connection and the address it was opened for, which notify compares with the environment's.
// A private connection has to be closed before its last reference is dropped, so the destructor
// does both, in that order, and copes with an open that failed and left null.
struct DesktopNotifier::Bus {
    std::string address;
    DBusConnection* connection = nullptr;
    ~Bus()
    {
        if (connection) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

// The thread starts in the initialiser list and uses the mutex, the queue and the conditions at
// once. This works because worker_ is declared last, so every other member already exists; keep it
// last.
DesktopNotifier::DesktopNotifier(std::string appName)
    : appName_(std::move(appName))
    , worker_([this] { run(); })
{
}

// run looks at stop_ only when the queue is empty, so whatever was queued is still sent before the
// join returns. With a slow service this can block for the time-outs of each remaining call.
DesktopNotifier::~DesktopNotifier()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void DesktopNotifier::show(std::string summary, std::string body, std::uint64_t tag)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Call call;
        call.summary = std::move(summary);
        call.body = std::move(body);
        call.tag = tag;
        queue_.push_back(std::move(call));
    }
    wake_.notify_all();
}

// Must not be called from the opened callback: that runs on the thread that empties the queue,
// which would then wait for itself if anything is queued.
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

// The notifier's thread copies the callback before it uses it, so the previous one may still be
// called for a short time after this returns.
void DesktopNotifier::setOpened(std::function<void(std::uint64_t tag)> opened)
{
    std::lock_guard<std::mutex> lock(mutex_);
    opened_ = std::move(opened);
}

// The thread's loop, in order of priority: send what is queued, stop, listen for clicks, sleep.
// The mutex is held except around notify and listen, which block on the bus, so show and calls are
// never held up by the service.
void DesktopNotifier::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!queue_.empty()) {
            Call call = std::move(queue_.front());
            queue_.pop_front();
            // Set before the mutex is released; otherwise flush could see an empty queue and
            // return while this call is still on its way.
            busy_ = true;
            lock.unlock();
            Call made = notify(std::move(call));
            lock.lock();
            calls_.push_back(std::move(made));
            busy_ = false;
            idle_.notify_all();
            continue;
        }
        if (stop_) {
            return;
        }
        // Waiting on the bus cannot be interrupted by wake_, so listening goes in short slices: a
        // call queued meanwhile, or a stop, is noticed after about 50 ms at the latest. With
        // nothing clickable shown the thread sleeps on wake_ instead and uses no time.
        if (bus_ && !shown_.empty()) {
            lock.unlock();
            listen(listenSliceMs);
            lock.lock();
            continue;
        }
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    }
}

DesktopNotifier::Call DesktopNotifier::notify(Call call)
{
    // Read anew for each notification, so a changed address takes effect with the next one.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        call.error = "no session bus";
        return call;
    }
    DBusError error;
    dbus_error_init(&error);
    // The ids in shown_ were given out over the old connection, so they are dropped with it; kept,
    // they could match an unrelated notification on the new bus.
    if (bus_ && (bus_->address != address || !dbus_connection_get_is_connected(bus_->connection))) {
        bus_.reset();
        shown_.clear();
    }
    if (!bus_) {
        // Kept in a local until it is registered. If opening or registering fails, the local's
        // destructor cleans up, bus_ stays null and the next notification tries again.
        auto bus = std::make_unique<Bus>();
        bus->address = address;
        bus->connection = dbus_connection_open_private(address, &error);
        if (!bus->connection || !dbus_bus_register(bus->connection, &error)) {
            call.error = errorText(error, "the session bus does not answer");
            return call;
        }
        // A bus that goes away must not end the process, which libdbus does when this flag is on;
        // here it only means a new connection later.
        dbus_connection_set_exit_on_disconnect(bus->connection, FALSE);
        // Services that send their signals to everyone reach this connection through the rule;
        // without it only those sent to the connection itself would.
        dbus_bus_add_match(bus->connection, "type='signal',interface='org.freedesktop.Notifications'", &error);
        dbus_error_free(&error);
        bus_ = std::move(bus);
    }
    DBusConnection* connection = bus_->connection;
    // False means either that nobody owns the name or that the question itself failed; only the
    // second leaves a message of its own in error.
    if (!dbus_bus_name_has_owner(connection, serviceName, &error)) {
        call.error = errorText(error, "no notification service on the session bus");
        return call;
    }
    // A tag of 0 stops the test early, so such notifications cost no question about capabilities.
    call.clickable = call.tag != 0 && offersActions(connection);
    DBusMessage* message = dbus_message_new_method_call(serviceName, servicePath, serviceName, "Notify");
    if (!message) {
        call.error = "out of memory";
        return call;
    }
    // libdbus ends the process on a string that is not UTF-8, and the schedule file can be
    // edited by hand: every string is made valid here, whatever its source.
    std::string texts[] = { appName_, call.summary, call.body };
    for (std::string& text : texts) {
        // Cuts the text at its first zero byte, since libdbus takes C strings: "ab", a zero byte
        // and "cd" become "ab". The checks below then see exactly what will be sent.
        text = text.c_str();
        replaceInvalidUTF8(text);
        // The last word is libdbus's own check; a text it still refuses is sent empty rather than
        // passed on.
        if (!dbus_validate_utf8(text.c_str(), nullptr)) {
            text.clear();
        }
    }
    const char* app = texts[0].c_str();
    const char* icon = "";
    const char* summaryText = texts[1].c_str();
    const char* bodyText = texts[2].c_str();
    // The default action is what a click on the notification invokes.
    const char* actionKey = "default";
    const char* actionLabel = "Open";
    dbus_uint32_t replaces = 0;
    dbus_int32_t timeout = -1;
    DBusMessageIter arguments, actions, hints;
    dbus_message_iter_init_append(message, &arguments);
    // The order and types of the arguments form the signature the service expects, susssasa{sv}i,
    // so none may be left out: without a click the actions are still sent, as an empty array. The
    // chain stops at the first append that fails, and nothing is sent then.
    bool built = dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &app)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &replaces)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &icon)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &summaryText)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &bodyText)
        && dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &actions)
        && (!call.clickable
            || (dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &actionKey)
                && dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &actionLabel)))
        && dbus_message_iter_close_container(&arguments, &actions)
        && dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &hints)
        && dbus_message_iter_close_container(&arguments, &hints)
        && dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &timeout);
    DBusMessage* reply = built ? dbus_connection_send_with_reply_and_block(connection, message, answerTimeoutMs, &error) : nullptr;
    dbus_message_unref(message);
    if (!reply) {
        call.error = errorText(error, "the notification could not be sent");
        return call;
    }
    dbus_uint32_t id = 0;
    // Delivered means that the answer held an id, not merely that an answer came.
    call.delivered = dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    if (!call.delivered) {
        call.error = errorText(error, "the service's answer had no id");
        return call;
    }
    if (call.clickable) {
        shown_[id] = call.tag;
        // The map is ordered by id, so the entry dropped is the one with the lowest id.
        if (shown_.size() > keptClickable) {
            shown_.erase(shown_.begin());
        }
    }
    return call;
}

// Needs a connection, which run checks first, and runs without the mutex: bus_ and shown_ belong
// to this thread alone.
void DesktopNotifier::listen(int timeoutMs)
{
    DBusConnection* connection = bus_->connection;
    // Returns early when something arrives, and false once the connection is closed. The next
    // notify then opens a new one.
    if (!dbus_connection_read_write(connection, timeoutMs)) {
        bus_.reset();
        shown_.clear();
        return;
    }
    std::vector<std::uint64_t> opened;
    // A popped message belongs to this loop, which must release it whatever it was; messages other
    // than the two signals are dropped.
    while (DBusMessage* message = dbus_connection_pop_message(connection)) {
        dbus_uint32_t id = 0;
        const char* key = nullptr;
        dbus_uint32_t reason = 0;
        if (dbus_message_is_signal(message, serviceName, "ActionInvoked")
            && dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID)) {
            // With shown_ holding 7 for tag 42, a click on id 7 reports 42 and removes the entry,
            // so a repeated signal for 7 finds nothing and is not reported twice. Ids shown by
            // other programs are not in the map and are passed over.
            const auto found = shown_.find(id);
            if (found != shown_.end() && key && std::strcmp(key, "default") == 0) {
                opened.push_back(found->second);
                shown_.erase(found);
            }
        } else if (dbus_message_is_signal(message, serviceName, "NotificationClosed")
            && dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason, DBUS_TYPE_INVALID)) {
            shown_.erase(id);
        }
        dbus_message_unref(message);
    }
    if (opened.empty()) {
        return;
    }
    // Copied under the mutex and called without it, so the callback may itself call show or
    // setOpened.
    std::function<void(std::uint64_t)> tell;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tell = opened_;
    }
    for (std::uint64_t tag : opened) {
        if (tell) {
            tell(tag);
        }
    }
}

} // namespace Kit

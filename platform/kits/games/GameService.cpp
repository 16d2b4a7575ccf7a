// One worker thread runs the service's jobs in order; the state is read and changed under one
// lock, and written whole after each change, so a crash leaves the old file or the new one.
#include "GameService.h"

#include "GamePhoto.h"
#include "GameServiceState.h"

#include "QDBoundedJSON.h"
#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace Kit::Games {

using nlohmann::json;

namespace {

const char kFileName[] = "service.json";

Error MakeError(int code, const std::string& text)
{
    return Error { code, text };
}

// The stored state's fields, each its fallback when it is missing or of another kind (a damaged
// file's), so that no reading of the file ends in an exception.
std::string Text(const json& object, const char* key)
{
    // A value that is not an object has no fields, so any piece of a damaged file may be passed
    // in; the test below then gives the fallback.
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool Flag(const json& object, const char* key)
{
    // Only a JSON true counts. A 1 or the text "true" gives false, like a missing field.
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

double Number(const json& object, const char* key)
{
    return QDBoundedJSON::numberOr(object, key, 0.0);
}

// The field when it is a list (an object when `object` is true), else an empty one.
const json& Part(const json& value, const char* key, bool object)
{
    // The result is a reference that callers loop over, so the empty values have to outlive the
    // call; a temporary would be gone before the loop began.
    static const json emptyList = json::array();
    static const json emptyObject = json::object();
    const json& empty = object ? emptyObject : emptyList;
    const auto found = value.is_object() ? value.find(key) : value.end();
    if (found == value.end())
        return empty;
    return (object ? found->is_object() : found->is_array()) ? *found : empty;
}

json PlayerJson(const Player& player)
{
    // PlayerFrom reads these same keys. Renaming one here alone would lose that field from files
    // already saved.
    return { { "id", player.gamePlayerID }, { "team", player.teamPlayerID }, { "alias", player.alias }, { "name", player.displayName } };
}

Player PlayerFrom(const json& value)
{
    // A missing field is left as an empty text, so a damaged entry still gives a player, with an
    // empty ID. open relies on this to notice that a file has no local player.
    Player player;
    player.gamePlayerID = Text(value, "id");
    player.teamPlayerID = Text(value, "team");
    player.alias = Text(value, "alias");
    player.displayName = Text(value, "name");
    return player;
}

json MatchJson(const TurnBasedMatch& match)
{
    json participants = json::array();
    for (const Participant& participant : match.participants) {
        // An open seat is written without "player", and MatchFrom tells open seats by the key's
        // absence. An empty player in its place would read back as a taken seat.
        json entry = { { "outcome", participant.outcome } };
        if (participant.player)
            entry["player"] = PlayerJson(*participant.player);
        participants.push_back(entry);
    }
    json exchanges = json::array();
    for (const Exchange& exchange : match.activeExchanges)
        exchanges.push_back({ { "id", exchange.exchangeID }, { "message", exchange.message }, { "data", exchange.data }, { "sender", PlayerJson(exchange.sender) } });
    return { { "id", match.matchID }, { "created", match.creationDate }, { "status", match.status }, { "message", match.message },
        { "participants", participants }, { "current", match.currentIndex }, { "data", match.data }, { "exchanges", exchanges } };
}

TurnBasedMatch MatchFrom(const json& value)
{
    TurnBasedMatch match;
    match.matchID = Text(value, "id");
    match.creationDate = Number(value, "created");
    // The fallbacks give a damaged match an open status and a current index of -1, which stands
    // for nobody's turn.
    match.status = QDBoundedJSON::numberOr(value, "status", int(statusOpen));
    match.message = Text(value, "message");
    match.currentIndex = QDBoundedJSON::numberOr(value, "current", -1);
    match.data = Text(value, "data");
    for (const json& entry : Part(value, "participants", false)) {
        Participant participant;
        participant.outcome = QDBoundedJSON::numberOr(entry, "outcome", 0);
        if (entry.is_object() && entry.contains("player"))
            participant.player = PlayerFrom(entry["player"]);
        match.participants.push_back(participant);
    }
    for (const json& entry : Part(value, "exchanges", false))
        match.activeExchanges.push_back({ Text(entry, "id"), Text(entry, "message"), Text(entry, "data"), PlayerFrom(Part(entry, "sender", true)) });
    return match;
}

bool Better(std::int64_t candidate, std::int64_t best, SortOrder order)
{
    // Strict both ways, so an equal score is not better: keepScore keeps the older entry with its
    // date, and the sort in ranked gets the strict order it needs.
    return order == SortOrder::higherIsBetter ? candidate > best : candidate < best;
}

} // namespace

std::string Error::description() const
{
    // Code 3 with the text Lost gives: Error Domain=GameServiceErrorDomain Code=3 "Lost".
    return "Error Domain=GameServiceErrorDomain Code=" + std::to_string(code) + " \"" + localizedDescription + "\"";
}

// Writes everything that outlasts a run, under the keys that read takes back. Views, real-time
// matches, sent data and reminders are not part of the state. Several locals share a member's
// name, hence the this-> in the loops.
nlohmann::json Service::State::toJson() const
{
    json players = json::array();
    for (const Player& player : this->players)
        players.push_back(PlayerJson(player));
    // Boards, and the entries in each, are objects keyed by ID, so a player has at most one entry
    // on a board. The IDs are not repeated inside the values; read takes them from the keys.
    json boards = json::object();
    for (const auto& [id, board] : leaderboards) {
        json entries = json::object();
        for (const auto& [player, entry] : board.entries)
            entries[player] = { { "value", entry.value }, { "date", entry.date } };
        boards[id] = { { "order", int(board.order) }, { "entries", entries } };
    }
    json descriptions = json::array();
    for (const AchievementDescription& d : this->descriptions)
        descriptions.push_back({ { "id", d.identifier }, { "title", d.title }, { "achieved", d.achievedDescription }, { "unachieved", d.unachievedDescription }, { "hidden", d.hidden }, { "replayable", d.replayable } });
    json achievements = json::object();
    for (const auto& [id, a] : this->achievements)
        achievements[id] = { { "percent", a.percentComplete }, { "date", a.lastReportedDate } };
    json challenges = json::array();
    for (const Challenge& c : this->challenges) {
        json entry = { { "issuing", PlayerJson(c.issuingPlayer) }, { "receiving", PlayerJson(c.receivingPlayer) }, { "state", c.state }, { "issued", c.issueDate } };
        // The optional fields are written only when set, because read takes the presence of the
        // key, not its value, to mean that there is one.
        if (c.completionDate)
            entry["completed"] = *c.completionDate;
        if (c.message)
            entry["message"] = *c.message;
        challenges.push_back(entry);
    }
    json matches = json::array();
    for (const TurnBasedMatch& match : this->matches)
        matches.push_back(MatchJson(match));
    json pending = json::array();
    for (const Pending& p : this->pending)
        pending.push_back({ { "leaderboard", p.leaderboardID }, { "value", p.value }, { "order", int(p.order) } });
    return { { "local", PlayerJson(local) }, { "pending", pending }, { "authenticated", authenticated }, { "underage", underage }, { "restricted", restricted },
        { "players", players }, { "recent", recent }, { "leaderboards", boards }, { "descriptions", descriptions },
        { "achievements", achievements }, { "challenges", challenges }, { "matches", matches } };
}

// Fills a fresh State: the lists are appended to and not cleared first, so reading twice into one
// object would double them. No damaged field stops the reading; it only gets its fallback.
void Service::State::read(const nlohmann::json& value)
{
    local = PlayerFrom(Part(value, "local", true));
    authenticated = Flag(value, "authenticated");
    underage = Flag(value, "underage");
    restricted = Flag(value, "restricted");
    for (const json& entry : Part(value, "players", false))
        players.push_back(PlayerFrom(entry));
    // An entry that is no text is left out rather than turned into an empty ID.
    for (const json& entry : Part(value, "recent", false))
        if (entry.is_string())
            recent.push_back(entry.get<std::string>());
    for (const auto& [id, board] : Part(value, "leaderboards", true).items()) {
        Leaderboard& leaderboard = leaderboards[id];
        // 1 stands for lowerIsBetter; a missing field or another number is read as higherIsBetter.
        leaderboard.order = QDBoundedJSON::numberOr(board, "order", 0) == 1 ? SortOrder::lowerIsBetter : SortOrder::higherIsBetter;
        for (const auto& [player, entry] : Part(board, "entries", true).items())
            leaderboard.entries[player] = { QDBoundedJSON::numberOr(entry, "value", std::int64_t(0)), Number(entry, "date") };
    }
    for (const json& d : Part(value, "descriptions", false))
        descriptions.push_back({ Text(d, "id"), Text(d, "title"), Text(d, "achieved"), Text(d, "unachieved"), Flag(d, "hidden"), Flag(d, "replayable") });
    // The fourth field is not in the file, so it is false after each load.
    for (const auto& [id, a] : Part(value, "achievements", true).items())
        achievements[id] = { id, Number(a, "percent"), Number(a, "date"), false };
    for (const json& c : Part(value, "challenges", false)) {
        Challenge challenge;
        challenge.issuingPlayer = PlayerFrom(Part(c, "issuing", true));
        challenge.receivingPlayer = PlayerFrom(Part(c, "receiving", true));
        challenge.state = QDBoundedJSON::numberOr(c, "state", 0);
        challenge.issueDate = Number(c, "issued");
        // The key alone decides: a "completed" of the wrong kind still gives a completion date, of
        // 0.
        if (c.is_object() && c.contains("completed"))
            challenge.completionDate = Number(c, "completed");
        if (c.is_object() && c.contains("message"))
            challenge.message = Text(c, "message");
        challenges.push_back(challenge);
    }
    for (const json& m : Part(value, "matches", false))
        matches.push_back(MatchFrom(m));
    for (const json& p : Part(value, "pending", false))
        pending.push_back({ Text(p, "leaderboard"), QDBoundedJSON::numberOr(p, "value", std::int64_t(0)), QDBoundedJSON::numberOr(p, "order", 0) == 1 ? SortOrder::lowerIsBetter : SortOrder::higherIsBetter });
}


namespace {

// The wall clock is made here rather than taken from Clock::system(), and owned through a
// pointer rather than made in place: its owner is then of a type that only code built like
// this (without type information) makes, as the sanitizer's checks of the other code want.
std::shared_ptr<Clock> WallClock()
{
    return std::shared_ptr<Clock>(new SystemClock());
}

} // namespace

// Starts with an empty state in memory and no folder, so each save fails until open has been
// called. The worker thread is started by the first post.
Service::Service()
    : clock_(WallClock())
    , state_(std::make_unique<State>())
{
}

// Lets the jobs already queued run to their end before the members they use are destroyed, since
// run leaves its loop only when the queue is empty.
Service::~Service()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // There is no thread to join when nothing was ever posted.
    if (thread_.joinable())
        thread_.join();
}

Service& Service::shared()
{
    static Service service;
    return service;
}

bool Service::open(const std::string& folder, std::string& reason)
{
    // Jobs posted for the old folder finish first, so that none of them writes its changes into
    // the new one. open must not be called from a job: the wait would be for the job itself.
    wait();
    std::lock_guard<std::mutex> lock(mutex_);
    // Opening the current folder again keeps the state and the views as they are and does not read
    // the file a second time.
    if (folder == folder_)
        return true;
    std::error_code error;
    // When this fails the service keeps its old folder and state, as nothing has been changed yet.
    std::filesystem::create_directories(folder, error);
    if (error) {
        reason = "cannot make the folder " + folder + ": " + error.message();
        return false;
    }
    folder_ = folder;
    state_ = std::make_unique<State>();
    // Views, real-time matches, records and planned failures belong to the old folder's session.
    // The listener, the clock and the driver's hooks stay.
    views_.clear();
    realtime_.clear();
    sent_.clear();
    reminders_.clear();
    identities_.clear();
    failures_.clear();
    load();
    // No local player was read: the folder is new or its file is damaged. One is made and saved at
    // once, so that its ID is the same in the next run.
    if (state_->local.gamePlayerID.empty()) {
        state_->local.gamePlayerID = newIdentifier("G:");
        state_->local.teamPlayerID = newIdentifier("T:");
        state_->local.alias = "Player";
        state_->local.displayName = "Me";
        if (Failure failed = save()) {
            reason = failed->localizedDescription;
            return false;
        }
    }
    return true;
}

std::string Service::folder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return folder_;
}

void Service::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A null clock brings the wall clock back, so clock_ is never null and now needs no check.
    clock_ = clock ? std::move(clock) : WallClock();
}

std::shared_ptr<Clock> Service::clock() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clock_;
}

// May be called from any thread, also from inside a job, but not with mutex_ held. The job runs
// with no lock held, after those posted before it.
void Service::post(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    // The thread starts with the first job, so a service that is never used has none.
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    // run and wait sleep on the same condition, so all are woken; waking just one might reach a
    // thread in wait and leave the job lying.
    changed_.notify_all();
}

template <class Value>
void Service::postRead(const char* operation, std::function<Value()> read, std::function<void(const Value&, const Failure&)> done)
{
    // read runs under the lock and copies what it needs into value; done is called after the lock
    // is released, so it may call the service again. When a failure was planned, read is skipped
    // and done gets an empty value with the error.
    post([this, operation, read = std::move(read), done = std::move(done)] {
        Value value {};
        // takeFailure takes mutex_ itself. The mutex is not recursive, so this has to come before
        // the lock below, here and in the other jobs.
        Failure failure = takeFailure(operation);
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            value = read();
        }
        done(value, failure);
    });
}

void Service::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // An empty queue here means that stopping_ is set. With jobs left the loop goes on, so
        // they still run after the stop.
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job has left the queue but is not done. Without this flag, wait would see an empty
        // queue and return while the job still runs.
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        // Wakes the threads in wait, which look again at the queue and the flag.
        changed_.notify_all();
    }
}

// Returns once no job is queued or running, so jobs posted by other jobs are waited for too.
// Called from a job it would never return, because running_ stays true until that job ends.
void Service::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

// Takes the oldest failure the driver planned for the operation, so each one fails a single call.
// Two failures planned for "loadScores" fail the next two loads, and the third goes through.
Failure Service::takeFailure(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = failures_.find(operation);
    if (found == failures_.end() || found->second.empty())
        return std::nullopt;
    Error error = found->second.front();
    found->second.pop_front();
    return error;
}

// Called with the lock held.
Failure Service::save()
{
    // The state in memory can be used without a folder, but each save then reports this error.
    if (folder_.empty())
        return MakeError(unknownError, "The game service has no folder for its data.");
    std::string reason;
    // Names from scripts need not be UTF-8: their bad bytes are written as U+FFFD.
    const std::string text = state_->toJson().dump(1, ' ', false, json::error_handler_t::replace);
    // The whole state is written each time, so the cost of a change grows with everything kept,
    // and not with the size of the change.
    if (!Vyr::LinuxPreferenceFile::WriteAtomically(folder_ + "/" + kFileName, text, reason))
        return MakeError(unknownError, "The game service could not save its data: " + reason);
    return std::nullopt;
}

// Called with the lock held.
void Service::load()
{
    const std::string path = folder_ + "/" + kFileName;
    // What a kill left of a save in progress (service.json.XXXXXX) goes; a save under way keeps its lock.
    Vyr::LinuxPreferenceFile::RemoveAbandonedTemporaries(path);
    std::ifstream file(path, std::ios::binary);
    // No file is not an error: the state stays empty, and open goes on to make the local player.
    if (!file)
        return;
    std::stringstream text;
    text << file.rdbuf();
    const json value = QDBoundedJSON::parse(text.str());
    // Text that does not parse to an object counts as no data, and the state stays as empty as for
    // a new folder.
    if (value.is_object())
        state_->read(value);
}

Date Service::now() const
{
    // Seconds with fractions since the clock's epoch, the unit of each stored date. ranked
    // subtracts whole days from it as seconds.
    return std::chrono::duration<double>(clock_->now().time_since_epoch()).count();
}

std::string Service::newIdentifier(const char* prefix)
{
    // One generator serves all calls, so callers hold mutex_ while they make an ID.
    static std::mt19937_64 generator { std::random_device {}() };
    std::ostringstream text;
    // The prefix is followed by a random number and the counter, both in hexadecimal: a counter of
    // 10 ends the ID with a. The counter differs between calls even if the random numbers should
    // repeat.
    text << prefix << std::hex << generator() << (++counter_);
    return text.str();
}

void Service::notify(const std::function<void(Listener&)>& tell)
{
    // The listener is called with listenerMutex_ held, so it cannot go away during the call; it
    // must not register or unregister from inside one, as that takes the same lock. Listeners may
    // ask the service for state, which takes mutex_ second, so notify must not be called with
    // mutex_ held.
    std::lock_guard<std::mutex> lock(listenerMutex_);
    if (listener_)
        tell(*listener_);
}

void Service::registerListener(Listener* listener)
{
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listener_ = listener;
}

void Service::unregisterListener(const Listener* listener)
{
    // Waits for a call in progress, so once this returns the listener is no longer used and may be
    // destroyed.
    std::lock_guard<std::mutex> lock(listenerMutex_);
    // An object that was replaced meanwhile must not remove its successor, so only the current
    // listener is cleared.
    if (listener_ == listener)
        listener_ = nullptr;
}

// Calls the handler with a sign-in view to present, or with nothing when the player is signed in
// already. The handler is kept and called again, with nothing, when the sign-in view is finished
// or cancelled, so it has to ask isAuthenticated how that went.
void Service::authenticate(std::function<void(const std::optional<View>&)> handler, std::function<void(const Error&)> failed)
{
    post([this, handler = std::move(handler), failed = std::move(failed)] {
        if (Failure failure = takeFailure("authenticate")) {
            failed(*failure);
            return;
        }
        std::optional<View> view;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            authenticationHandler_ = handler;
            if (!state_->authenticated) {
                view = View();
                view->kind = ViewKind::signIn;
            }
        }
        // Called after the lock is released, because handlers usually go on to call the service,
        // present among others.
        handler(view);
    });
}

bool Service::isAuthenticated() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_->authenticated;
}

Player Service::localPlayer() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_->local;
}

bool Service::isUnderage() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_->underage;
}

bool Service::isMultiplayerGamingRestricted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_->restricted;
}

// Registers the view and returns its ID, which the handlers get with each call. The view stays in
// the list until dismiss: apart from sign-in, finishing or cancelling a view only tells its
// handlers.
ViewID Service::present(const View& view, ViewHandlers handlers)
{
    std::function<void(const ShownView&)> shown;
    ShownView entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entry = { nextView_++, view };
        views_.push_back({ entry, std::move(handlers) });
        shown = viewShown_;
    }
    // The driver's hook runs as a job, so it never answers a view from inside present. The view is
    // in the list by then, and no lock is held.
    if (shown)
        post([shown, entry] { shown(entry); });
    return entry.id;
}

Service::AccessPoint Service::accessPoint() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accessPoint_;
}

void Service::setAccessPoint(const AccessPoint& accessPoint)
{
    std::lock_guard<std::mutex> lock(mutex_);
    accessPoint_ = accessPoint;
}

void Service::triggerAccessPoint()
{
    View dashboard;
    dashboard.kind = ViewKind::dashboard;
    ViewHandlers handlers;
    // Nobody else owns this dashboard, so its own handler takes it down when it is finished.
    handlers.finished = [this](ViewID view) { dismiss(view); };
    present(dashboard, std::move(handlers));
}

void Service::dismiss(ViewID view)
{
    // An ID that is not shown, or was dismissed before, changes nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    views_.erase(std::remove_if(views_.begin(), views_.end(), [view](const Presented& p) { return p.shown.id == view; }), views_.end());
}

std::vector<ShownView> Service::shownViews() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ShownView> shown;
    for (const Presented& presented : views_)
        shown.push_back(presented.shown);
    return shown;
}

// Gives a copy, handlers included, so that a caller can run them without the lock and even after
// the view was dismissed.
std::optional<Service::Presented> Service::presented(ViewID view) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Presented& presented : views_)
        if (presented.shown.id == view)
            return presented;
    return std::nullopt;
}

void Service::finishView(ViewID view)
{
    post([this, view] {
        // Looked up when the job runs: a view dismissed in the meantime gets no call.
        const std::optional<Presented> found = presented(view);
        if (!found)
            return;
        // The service ends the sign-in view itself, since that changes the state; for the other
        // kinds it is up to the handlers what finishing means.
        if (found->shown.view.kind == ViewKind::signIn)
            signedIn(view, true);
        else if (found->handlers.finished)
            found->handlers.finished(view);
    });
}

// On the service's thread: the sign-in view is done, and the scores kept meanwhile are sent.
void Service::signedIn(ViewID view, bool in)
{
    std::function<void(const std::optional<View>&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (in) {
            state_->authenticated = true;
            // Each kept score goes through the same test as a new one, so of 10, 30 and 20 on one
            // board where higher is better, 30 stays. The list is then emptied and saved together
            // with the sign-in, so no score is sent twice.
            for (const State::Pending& pending : state_->pending)
                keepScore(pending.leaderboardID, pending.value, pending.order);
            state_->pending.clear();
            save();
        }
        // Copied under the lock, as authenticate may replace it, and called below without it.
        handler = authenticationHandler_;
    }
    // The view is gone before the handler runs, so a game that looks at shownViews there does not
    // find it. dismiss takes mutex_, hence its place outside the block.
    dismiss(view);
    if (handler)
        handler(std::nullopt);
}

// Called with the lock held.
void Service::keepScore(const std::string& leaderboardID, std::int64_t value, SortOrder order)
{
    State::Leaderboard& board = state_->leaderboards[leaderboardID];
    // The latest call decides the board's order, also when its score is not kept.
    board.order = order;
    auto found = board.entries.find(state_->local.gamePlayerID);
    // Only the best score stays, with the time it was made: where higher is better, 80 after 100
    // changes nothing, and neither does a second 100. Callers save afterwards.
    if (found == board.entries.end() || Better(value, found->second.value, order))
        board.entries[state_->local.gamePlayerID] = { value, now() };
}

void Service::findMatchForView(ViewID id)
{
    const std::optional<Presented> found = presented(id);
    if (!found)
        return;
    const View& view = found->shown.view;
    // The handlers are copied because they run in a later job, after this lookup has gone.
    const ViewHandlers handlers = found->handlers;
    if (view.kind == ViewKind::turnBasedMatchmaker) {
        // This makes a job of its own, so there is none around it; its result goes to the handler
        // for a failure or the one for a match, whichever applies and is set.
        findTurnBasedMatch(view.request, [id, handlers](const std::optional<TurnBasedMatch>& match, const Failure& failure) {
            if (failure && handlers.failed)
                handlers.failed(id, *failure);
            else if (match && handlers.foundTurnBasedMatch)
                handlers.foundTurnBasedMatch(id, *match);
        });
        return;
    }
    post([this, id, view, handlers] {
        RealtimeMatch match;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<Player> players = view.request.recipients;
            // An invite replaces the request's recipients: the match starts with the player who
            // sent it.
            if (view.invite)
                players = { view.invite->sender };
            for (const Player& player : state_->players) {
                // The local player is not in the list, hence the + 1. With maxPlayers at 4 and one
                // recipient, two known players are added: 3 + 1 reaches 4. A maxPlayers below 2
                // counts as 2, which leaves room for one other player.
                if (int(players.size()) + 1 >= std::max(view.request.maxPlayers, 2))
                    break;
                const bool chosen = std::any_of(players.begin(), players.end(), [&](const Player& p) { return p.gamePlayerID == player.gamePlayerID; });
                if (!chosen)
                    players.push_back(player);
            }
            // Keeping the invite's ID joins the sender's match; without an invite a new match
            // begins.
            match.matchID = view.invite ? view.invite->matchID : newIdentifier("R:");
            match.players = players;
            // How many players are still missing, not counting the local one: minPlayers 4 with
            // one other player found gives 4 - 1 - 1 = 2. Never below 0 when more came than were
            // needed.
            match.expectedPlayerCount = std::max(0, view.request.minPlayers - 1 - int(players.size()));
            realtime_[match.matchID] = match;
        }
        // Takes mutex_ and so comes after the block. Players met in a match count as friends
        // afterwards.
        meetPlayers(match.players);
        if (handlers.foundRealtimeMatch)
            handlers.foundRealtimeMatch(id, match);
    });
}

void Service::cancelView(ViewID view)
{
    post([this, view] {
        const std::optional<Presented> found = presented(view);
        if (found && found->shown.view.kind == ViewKind::signIn)
            signedIn(view, false);
        else if (found && found->handlers.cancelled)
            found->handlers.cancelled(view);
    });
}

void Service::failView(ViewID view, const Error& error)
{
    post([this, view, error] {
        const std::optional<Presented> found = presented(view);
        if (found && found->handlers.failed)
            found->handlers.failed(view, error);
    });
}

void Service::quitMatchFromView(ViewID view, const std::string& matchID)
{
    const std::optional<Presented> found = presented(view);
    if (!found || !found->handlers.quitMatch)
        return;
    // Copied now, since the match is loaded in a later job and the view may be dismissed by then.
    // If the match cannot be loaded, the handler is not called.
    const auto quit = found->handlers.quitMatch;
    loadTurnBasedMatch(matchID, [view, quit](const std::optional<TurnBasedMatch>& match, const Failure&) {
        if (match)
            quit(view, *match);
    });
}

void Service::submitScore(const std::string& leaderboardID, std::int64_t value, SortOrder order, Done done)
{
    post([=, this] {
        Failure failure = takeFailure("submitScore");
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Scores made before sign-in are saved with their order, so they outlast the run until
            // signedIn puts them through keepScore.
            if (!state_->authenticated) {
                state_->pending.push_back({ leaderboardID, value, order });
                save();
                return;
            }
            keepScore(leaderboardID, value, order);
            // A score that does not beat the kept one is no failure; done hears only whether
            // saving worked.
            failure = save();
        }
        done(failure);
    });
}

void Service::loadScores(const ScoreQuery& query, std::function<void(const std::vector<Score>&, const std::optional<Score>&, const Failure&)> done)
{
    post([=, this] {
        std::vector<Score> scores;
        std::optional<Score> local;
        Failure failure = takeFailure("loadScores");
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Score& score : ranked(query.leaderboardID, query.timeScope, query.playerScope)) {
                // The local player's score is given even when it lies outside the asked range of
                // ranks.
                if (score.player.gamePlayerID == state_->local.gamePlayerID)
                    local = score;
                // Ranks start at 1 and the end is left out: location 1 and length 25 give ranks 1
                // to 25. A range past the last score gives an empty list.
                if (score.rank >= query.location && score.rank < query.location + query.length)
                    scores.push_back(score);
            }
        }
        done(scores, local, failure);
    });
}

// Called with the lock held: the leaderboard's scores in the scope, best first, ranked from 1.
std::vector<Score> Service::ranked(const std::string& leaderboardID, TimeScope scope, PlayerScope players) const
{
    std::vector<Score> ranked;
    const auto found = state_->leaderboards.find(leaderboardID);
    if (found == state_->leaderboards.end())
        return ranked;
    const double day = 24 * 3600;
    // The scopes are spans of time back from now, not calendar days: at noon, today reaches back
    // to noon yesterday, which is 86400 seconds. For all time the limit is minus infinity, which
    // no date falls below.
    const double since = scope == TimeScope::today ? now() - day : scope == TimeScope::week ? now() - 7 * day
                                                                                            : -INFINITY;
    for (const auto& [id, entry] : found->second.entries) {
        // Friends are the players in the recent list; the local player always counts as one.
        const bool friendly = id == state_->local.gamePlayerID || std::find(state_->recent.begin(), state_->recent.end(), id) != state_->recent.end();
        if (entry.date < since || (players == PlayerScope::friends && !friendly))
            continue;
        Score score;
        score.leaderboardID = leaderboardID;
        // An entry may name a player the service does not know. It stays on the board, with its ID
        // shown as alias and name.
        score.player = id == state_->local.gamePlayerID ? state_->local : playerByID(id).value_or(Player { id, "", id, id });
        score.value = entry.value;
        score.date = entry.date;
        score.formattedValue = std::to_string(entry.value);
        ranked.push_back(score);
    }
    const SortOrder order = found->second.order;
    // Equal scores keep the order of the entries and still get ranks of their own: 90, 90 and 70
    // are ranked 1, 2 and 3.
    std::stable_sort(ranked.begin(), ranked.end(), [order](const Score& a, const Score& b) { return Better(a.value, b.value, order); });
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i].rank = int(i) + 1;
    return ranked;
}

Service::Summary Service::summary() const
{
    // All parts are read under one lock, so they belong to the same moment. ranked expects the
    // lock to be held.
    std::lock_guard<std::mutex> lock(mutex_);
    Summary summary;
    summary.local = state_->local;
    for (const auto& [id, board] : state_->leaderboards)
        summary.leaderboards[id] = ranked(id, TimeScope::allTime, PlayerScope::global);
    summary.descriptions = state_->descriptions;
    summary.achievements = state_->achievements;
    return summary;
}

void Service::loadAchievements(std::function<void(const std::vector<Achievement>&, const Failure&)> done)
{
    // postRead holds the lock while this lambda runs, so it reads the state directly; taking the
    // lock again would block for ever.
    postRead<std::vector<Achievement>>(
        "loadAchievements", [this] {
            std::vector<Achievement> list;
            for (const auto& [id, achievement] : state_->achievements)
                list.push_back(achievement);
            return list;
        },
        done);
}

void Service::loadAchievementDescriptions(std::function<void(const std::vector<AchievementDescription>&, const Failure&)> done)
{
    postRead<std::vector<AchievementDescription>>(
        "loadAchievementDescriptions", [this] { return state_->descriptions; }, done);
}

void Service::reportAchievement(const Achievement& achievement, Done done)
{
    post([=, this] {
        Failure failure = takeFailure("reportAchievement");
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only achievements with a description can be reported; an unknown ID fails and leaves
            // no entry behind.
            const bool known = std::any_of(state_->descriptions.begin(), state_->descriptions.end(), [&](const AchievementDescription& d) { return d.identifier == achievement.identifier; });
            if (!known) {
                failure = MakeError(invalidParameter, "The requested achievement \"" + achievement.identifier + "\" does not exist.");
            } else {
                Achievement& kept = state_->achievements[achievement.identifier];
                kept.identifier = achievement.identifier;
                // Progress never goes back, and the report is first brought into 0 to 100: with 50
                // kept, a report of 30 leaves 50 and one of 130 gives 100. The date below is
                // renewed either way.
                kept.percentComplete = std::max(kept.percentComplete, std::clamp(achievement.percentComplete, 0.0, 100.0));
                kept.lastReportedDate = now();
                failure = save();
            }
        }
        done(failure);
    });
}

void Service::resetAchievements(Done done)
{
    post([=, this] {
        Failure failure = takeFailure("resetAchievements");
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The descriptions stay, so the same achievements can be earned again.
            state_->achievements.clear();
            failure = save();
        }
        done(failure);
    });
}

void Service::loadChallenges(std::function<void(const std::vector<Challenge>&, const Failure&)> done)
{
    postRead<std::vector<Challenge>>(
        "loadChallenges", [this] { return state_->challenges; }, done);
}

void Service::loadPhoto(const std::string& gamePlayerID, std::function<void(const std::string&, const Failure&)> done)
{
    post([=, this] {
        Failure failure = takeFailure("loadPhoto");
        std::string png;
        if (!failure) {
            // The photo depends on the ID alone, so no lock is needed, and an ID the service does
            // not know gets one too.
            png = PlayerPhoto(gamePlayerID);
            if (png.empty())
                failure = MakeError(unknownError, "The player's photo could not be made.");
        }
        done(png, failure);
    });
}

void Service::loadRecentPlayers(std::function<void(const std::vector<Player>&, const Failure&)> done)
{
    postRead<std::vector<Player>>(
        "loadRecentPlayers", [this] {
            std::vector<Player> players;
            for (const std::string& id : state_->recent)
                if (std::optional<Player> player = playerByID(id))
                    players.push_back(*player);
            return players;
        },
        done);
}

void Service::identityItems(std::function<void(const IdentityItems&, const Failure&)> done)
{
    post([=, this] {
        IdentityItems items;
        Failure failure = takeFailure("identityItems");
        if (!failure) {
            // Used by this job alone, and jobs run one at a time, so the generator needs no lock.
            static std::mt19937 generator { std::random_device {}() };
            std::uniform_int_distribution<int> byte(0, 255);
            // Bytes of every value, a zero and a high one among them, as real signatures have.
            items.salt = std::string { '\0', char(0xFF) };
            // Brings the salt to 8 bytes, after the two fixed ones above.
            for (int i = 0; i < 6; ++i)
                items.salt += char(byte(generator));
            for (int i = 0; i < 32; ++i)
                items.signature += char(byte(generator));
            std::lock_guard<std::mutex> lock(mutex_);
            items.publicKeyURL = "file://" + folder_ + "/public-key.cer";
            // Whole milliseconds: a time of 12.5 seconds becomes 12500.
            items.timestamp = std::uint64_t(now() * 1000);
            // A record of what was handed out, for the driver to read back. It lasts until another
            // folder is opened.
            identities_.push_back(items);
        }
        done(items, failure);
    });
}

void Service::sendData(const std::string& matchID, const std::string& bytes, const std::vector<std::string>& recipients, bool, Done done)
{
    post([=, this] {
        Failure failure = takeFailure("sendData");
        std::function<void(const Message&)> sent;
        Message message { matchID, bytes, recipients };
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = realtime_.find(matchID);
            if (found == realtime_.end()) {
                failure = MakeError(notConnected, "The match is not connected.");
            } else {
                // No recipients means everyone in the match. The list is filled in before the
                // message is recorded, so the record and the driver's hook both see real IDs.
                if (message.recipients.empty())
                    for (const Player& player : found->second.players)
                        message.recipients.push_back(player.gamePlayerID);
                sent_.push_back(message);
                sent = dataSent_;
            }
        }
        // The sender hears that the data went out before the hook can cause a reply. On failure
        // sent is empty, and the driver does not learn of the attempt.
        done(failure);
        if (sent)
            sent(message);
    });
}

void Service::disconnect(const std::string& matchID)
{
    post([=, this] {
        std::lock_guard<std::mutex> lock(mutex_);
        // An ID that is not connected is ignored. Data sent to the match after this fails with
        // notConnected.
        realtime_.erase(matchID);
    });
}

void Service::rematch(const std::string& matchID, std::function<void(const std::optional<RealtimeMatch>&, const Failure&)> done)
{
    post([=, this] {
        Failure failure = takeFailure("rematch");
        std::optional<RealtimeMatch> match;
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = realtime_.find(matchID);
            if (found == realtime_.end()) {
                failure = MakeError(notConnected, "The match is not connected.");
            } else {
                // The new match has the same players under a new ID. The old one stays connected
                // until disconnect is called for it.
                match = found->second;
                match->matchID = newIdentifier("R:");
                realtime_[match->matchID] = *match;
            }
        }
        done(match, failure);
    });
}

std::optional<RealtimeMatch> Service::realtimeMatch(const std::string& matchID) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = realtime_.find(matchID);
    // A copy, since the stored match may change or go once the lock is released. Empty when the
    // match is not connected.
    return found == realtime_.end() ? std::nullopt : std::optional<RealtimeMatch>(found->second);
}

// Called with the lock held.
std::optional<Player> Service::playerByID(const std::string& id) const
{
    for (const Player& player : state_->players)
        if (player.gamePlayerID == id)
            return player;
    return std::nullopt;
}

void Service::meetPlayers(const std::vector<Player>& players)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Player& player : players)
        if (std::find(state_->recent.begin(), state_->recent.end(), player.gamePlayerID) == state_->recent.end())
            state_->recent.push_back(player.gamePlayerID);
    save();
}

// Called with the lock held.
TurnBasedMatch* Service::findMatch(const std::string& matchID)
{
    // A match without a seat for the local player counts as not found. The pointer leads into the
    // list, so it holds only under the lock and until a match is added or removed.
    for (TurnBasedMatch& match : state_->matches)
        if (match.matchID == matchID && localIndex(match) >= 0)
            return &match;
    return nullptr;
}

int Service::localIndex(const TurnBasedMatch& match) const
{
    // Reads the state and takes no lock, so callers hold mutex_. A seat stays the player's after
    // quitting; -1 means that there is none.
    for (size_t i = 0; i < match.participants.size(); ++i)
        if (match.participants[i].player && match.participants[i].player->gamePlayerID == state_->local.gamePlayerID)
            return int(i);
    return -1;
}

void Service::findTurnBasedMatch(const MatchRequest& request, MatchDone done)
{
    post([=, this] {
        Failure failure = takeFailure("findTurnBasedMatch");
        std::optional<TurnBasedMatch> found;
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!state_->authenticated) {
                failure = MakeError(notAuthenticated, "The requested operation could not be completed because local player has not been authenticated.");
            } else {
                TurnBasedMatch match;
                match.matchID = newIdentifier("M:");
                match.creationDate = now();
                match.status = statusOpen;
                // The local player has the first seat and the first turn, then come the
                // recipients, then open seats up to minPlayers. With minPlayers at 4 and one
                // recipient that makes two open seats. The match has at least two seats even if
                // fewer were asked for.
                match.participants.push_back({ state_->local, outcomeNone });
                for (const Player& player : request.recipients)
                    match.participants.push_back({ player, outcomeNone });
                while (int(match.participants.size()) < std::max(request.minPlayers, 2))
                    match.participants.push_back({ std::nullopt, outcomeNone });
                match.currentIndex = 0;
                state_->matches.push_back(match);
                failure = save();
                // The match is handed out only once it is saved.
                if (!failure)
                    found = match;
            }
        }
        done(found, failure);
    });
}

void Service::loadTurnBasedMatches(std::function<void(const std::vector<TurnBasedMatch>&, const Failure&)> done)
{
    postRead<std::vector<TurnBasedMatch>>(
        "loadTurnBasedMatches", [this] {
            std::vector<TurnBasedMatch> list;
            for (const TurnBasedMatch& match : state_->matches)
                if (localIndex(match) >= 0)
                    list.push_back(match);
            return list;
        },
        done);
}

void Service::loadTurnBasedMatch(const std::string& matchID, MatchDone done)
{
    // With no change to run, checkedTurn only looks the match up and gives a copy, whoever has the
    // turn.
    checkedTurn(matchID, false, nullptr, std::move(done));
}

// Runs change on the match (when the local player may: it takes part, and has the turn when
// needsTurn), saves, and tells done the match as it is then.
void Service::checkedTurn(const std::string& matchID, bool needsTurn, std::function<Failure(TurnBasedMatch&)> change, MatchDone done)
{
    post([=, this] {
        // Planned failures know two names only: all changes share "changeTurnBasedMatch",
        // whichever method made them.
        Failure failure = takeFailure(change ? "changeTurnBasedMatch" : "loadTurnBasedMatch");
        std::optional<TurnBasedMatch> result;
        std::optional<TurnBasedMatch> passed;
        Player local;
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            local = state_->local;
            TurnBasedMatch* match = findMatch(matchID);
            if (!match) {
                // Also the answer for a match that exists but has no seat for the local player.
                failure = MakeError(matchNotFound, "The requested match could not be found.");
            } else if (needsTurn && (match->status == statusEnded || match->currentIndex != localIndex(*match))) {
                failure = MakeError(invalidTurn, "The requested operation could not be completed because it is not your turn.");
            } else {
                // Compared with the index after the change, to see whether the turn moved.
                const int before = match->currentIndex;
                if (change)
                    failure = change(*match);
                if (!failure && change)
                    failure = save();
                if (!failure) {
                    result = *match;
                    // Saving data leaves the turn where it is and tells nobody; a moved turn or an
                    // ended match goes on to turnPassed.
                    if (change && (match->currentIndex != before || match->status == statusEnded))
                        passed = *match;
                }
            }
        }
        // The caller learns of its own move before the other players can answer it. Both calls
        // come after the lock is released.
        done(result, failure);
        if (passed)
            turnPassed(*passed, local);
    });
}

// The other players learn of the turn: the driver plays it when it is theirs.
void Service::turnPassed(const TurnBasedMatch& match, const Player&)
{
    std::function<void(const TurnBasedMatch&)> others;
    {
        // The hook is copied under the lock and called without it, since the driver calls back
        // into the service. Without a driver the turn waits with the other player.
        std::lock_guard<std::mutex> lock(mutex_);
        others = othersTurn_;
    }
    if (others)
        others(match);
}

void Service::saveCurrentTurn(const std::string& matchID, const std::string& data, MatchDone done)
{
    // The turn stays with the local player, so this can be called repeatedly during one turn.
    checkedTurn(
        matchID, true, [data](TurnBasedMatch& match) -> Failure {
            match.data = data;
            return std::nullopt;
        },
        std::move(done));
}

void Service::endTurn(const std::string& matchID, int next, int, const std::string& data, MatchDone done)
{
    checkedTurn(
        matchID, true, [data, next](TurnBasedMatch& match) -> Failure {
            // Checked before anything is changed, so a refused turn leaves both data and index
            // alone. With 3 seats, 2 is the last index accepted.
            if (next >= int(match.participants.size()))
                return MakeError(invalidParameter, "The next participant is not in the match.");
            match.data = data;
            match.currentIndex = next;
            // The turn went to a seat nobody has taken. Driver::play seats a player there and sets
            // the status back to open.
            if (next >= 0 && !match.participants[next].player)
                match.status = statusMatching;
            return std::nullopt;
        },
        std::move(done));
}

void Service::quitInTurn(const std::string& matchID, int outcome, int next, int, const std::string& data, MatchDone done)
{
    checkedTurn(
        matchID, true, [this, data, next, outcome](TurnBasedMatch& match) -> Failure {
            if (next >= int(match.participants.size()))
                return MakeError(invalidParameter, "The next participant is not in the match.");
            match.data = data;
            // Quitting without an outcome is recorded as outcomeQuit, the value by which
            // Driver::play passes over a seat. localIndex cannot be -1 here, as findMatch gives
            // only matches with a seat for the local player.
            match.participants[localIndex(match)].outcome = outcome == outcomeNone ? outcomeQuit : outcome;
            match.currentIndex = next;
            return std::nullopt;
        },
        std::move(done));
}

void Service::quitOutOfTurn(const std::string& matchID, int outcome, MatchDone done)
{
    checkedTurn(
        matchID, false, [this, outcome](TurnBasedMatch& match) -> Failure {
            // With the turn in hand the player has to use quitInTurn, which also names who goes
            // next; here the turn stays with whoever has it. In an ended match the outcome may
            // still be set.
            if (match.currentIndex == localIndex(match) && match.status != statusEnded)
                return MakeError(invalidTurn, "The requested operation could not be completed because it is your turn.");
            match.participants[localIndex(match)].outcome = outcome == outcomeNone ? outcomeQuit : outcome;
            return std::nullopt;
        },
        std::move(done));
}

void Service::endMatchInTurn(const std::string& matchID, const std::string& data, const std::vector<int>& outcomes, MatchDone done)
{
    checkedTurn(
        matchID, true, [data, outcomes](TurnBasedMatch& match) -> Failure {
            // Outcomes go by seat; seats beyond the list keep theirs, and extra outcomes are
            // ignored.
            for (size_t i = 0; i < match.participants.size() && i < outcomes.size(); ++i)
                match.participants[i].outcome = outcomes[i];
            match.data = data;
            match.status = statusEnded;
            // No seat has the index -1, so nobody has the turn any more.
            match.currentIndex = -1;
            return std::nullopt;
        },
        std::move(done));
}

void Service::removeTurnBasedMatch(const std::string& matchID, Done done)
{
    post([=, this] {
        Failure failure = takeFailure("removeTurnBasedMatch");
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto& matches = state_->matches;
            // Erasing needs an iterator, so the search is made here, by the same rule as
            // findMatch: the local player must have a seat.
            const auto found = std::find_if(matches.begin(), matches.end(), [&](const TurnBasedMatch& m) { return m.matchID == matchID && localIndex(m) >= 0; });
            if (found == matches.end()) {
                failure = MakeError(matchNotFound, "The requested match could not be found.");
            } else {
                matches.erase(found);
                failure = save();
            }
        }
        done(failure);
    });
}

void Service::rematchTurnBased(const std::string& matchID, MatchDone done)
{
    post([=, this] {
        Failure failure = takeFailure("rematchTurnBased");
        std::optional<TurnBasedMatch> result;
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            TurnBasedMatch* match = findMatch(matchID);
            if (!match) {
                failure = MakeError(matchNotFound, "The requested match could not be found.");
            } else {
                // A full copy, because adding to the list below may move its elements and leave
                // match pointing nowhere. Seats and message carry over; data, exchanges and
                // outcomes start afresh.
                TurnBasedMatch again = *match;
                again.matchID = newIdentifier("M:");
                again.creationDate = now();
                again.status = statusOpen;
                again.data.clear();
                again.activeExchanges.clear();
                for (Participant& participant : again.participants)
                    participant.outcome = outcomeNone;
                // The local player begins, whichever seat they have; the seats keep their order.
                again.currentIndex = localIndex(again);
                state_->matches.push_back(again);
                failure = save();
                if (!failure)
                    result = again;
            }
        }
        done(result, failure);
    });
}

void Service::sendReminder(const std::string& matchID, const std::vector<int>& participants, const std::string& key, const std::vector<std::string>& arguments, Done done)
{
    post([=, this] {
        Failure failure = takeFailure("sendReminder");
        if (!failure) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!findMatch(matchID))
                failure = MakeError(matchNotFound, "The requested match could not be found.");
            else
                reminders_.push_back({ matchID, participants, key, arguments });
        }
        done(failure);
    });
}

} // namespace Kit::Games

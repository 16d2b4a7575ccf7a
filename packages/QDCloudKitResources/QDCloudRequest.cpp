/*
 * Keeps one download request with its state and received bytes, and converts it to and from JSON.
 * State and progress can change during a download, each under its own mutex, while the other
 * members stay as constructed. setProgress adjusts a running byte sum, progress divides it by the
 * total, and Update takes a snapshot of both that shares the path list. fromJson goes through the
 * private constructor, so the stored total and state are kept instead of being worked out again.
 */
#include "QDCloudRequest.h"

#include "QDJSONCoding.h"

#include <cmath>
#include <limits>

std::string QDCloudRequest::State::string() const
{
    switch (value) {
    case error:
        return "error";
    case none:
        return "none";
    case waiting:
        return "waiting";
    case downloading:
        return "downloading";
    case complete:
        return "complete";
    case available:
        return "available";
    case canceled:
        return "canceled";
    }
    return "none";
}

// Points at an empty vector, not at null, so the conversion and empty() can dereference without a
// check.
QDCloudRequest::Paths::Paths()
    : Paths(std::make_shared<const std::vector<std::string>>())
{
}

QDCloudRequest::Paths::Paths(std::shared_ptr<const std::vector<std::string>> paths)
    : paths_(std::move(paths))
{
}

// State and progress are read one after the other under separate locks, so a change between the
// two reads shows only in the progress.
QDCloudRequest::Update::Update(const QDCloudRequest& request)
    : id(request.id)
    , items(static_cast<std::int64_t>(request.infos().size()))
    , paths(request.paths_)
    , totalBytes(request.totalBytes())
    , state(request.state())
    , progress(request.progress())
{
}

// The infos are copied into the other constructor, not moved: the same argument list also sums
// them, and arguments are evaluated in no fixed order.
QDCloudRequest::QDCloudRequest(std::string id, AssetInfos infos, float downloadPriority, float preservationPriority,
    Date dateAdded)
    : QDCloudRequest(std::move(id), infos, downloadPriority, preservationPriority, dateAdded, ::totalBytes(infos),
        State::make(State::waiting))
{
}

// The parameter is moved from first, so the paths and received bytes are computed from infos_,
// which must stay declared ahead of them. Bytes the infos already hold count as progress from the
// start.
QDCloudRequest::QDCloudRequest(std::string id, AssetInfos infos, float downloadPriority, float preservationPriority,
    Date dateAdded, std::uint64_t totalBytes, State state)
    : id(std::move(id))
    , downloadPriority(downloadPriority)
    , preservationPriority(preservationPriority)
    , dateAdded(dateAdded)
    , infos_(std::move(infos))
    , paths_(std::make_shared<const std::vector<std::string>>(::paths(infos_)))
    , totalBytes_(totalBytes)
    , progressBytes_(totalProgressBytes(infos_))
    , state_(std::move(state))
{
}

QDCloudRequest::State QDCloudRequest::state() const
{
    std::lock_guard lock(stateMutex_);
    return state_;
}

void QDCloudRequest::setState(State state)
{
    std::lock_guard lock(stateMutex_);
    state_ = std::move(state);
}

std::vector<std::string> QDCloudRequest::paths() const
{
    return *paths_;
}

double QDCloudRequest::progress() const
{
    // The total never changes after construction, so it needs no lock; only the byte sum does.
    if (totalBytes_ == 0) {
        return 0;
    }
    std::lock_guard lock(progressMutex_);
    return static_cast<double>(progressBytes_) / static_cast<double>(totalBytes_);
}

void QDCloudRequest::setProgress(AssetInfo& info, double fraction)
{
    std::lock_guard lock(progressMutex_);
    // The old share must come out before the fraction changes. With a sum of 100, an info going
    // from 40 to 60 bytes gives 100 - 40 + 60 = 120. This holds only if the info belongs to this
    // request and its progress changes nowhere else.
    progressBytes_ -= info.progressBytes();
    info.setProgress(fraction);
    progressBytes_ += info.progressBytes();
}

std::shared_ptr<AssetInfo> QDCloudRequest::info(const std::string& path) const
{
    for (const auto& info : infos_) {
        if (info->path == path) {
            return info;
        }
    }
    return nullptr;
}

void to_json(nlohmann::json& json, const QDCloudRequest::State& state)
{
    json = state.string();
}

QDCloudRequest::State stateFromJson(const nlohmann::json& json)
{
    // A value that is no string becomes empty text, which matches no name below and ends as none.
    const std::string text = json.is_string() ? json.get<std::string>() : std::string();
    for (const auto value : { QDCloudRequest::State::waiting, QDCloudRequest::State::downloading,
             QDCloudRequest::State::complete, QDCloudRequest::State::available,
             QDCloudRequest::State::canceled, QDCloudRequest::State::error }) {
        if (QDCloudRequest::State::make(value).string() == text) {
            return QDCloudRequest::State::make(value);
        }
    }
    return QDCloudRequest::State::make(QDCloudRequest::State::none);
}

void to_json(nlohmann::json& json, const QDCloudRequest& request)
{
    nlohmann::json infos = nlohmann::json::array();
    for (const auto& info : request.infos()) {
        infos.push_back(*info);
    }
    json = nlohmann::json::object();
    json["id"] = request.id;
    json["infos"] = infos;
    json["downloadPriority"] = request.downloadPriority;
    json["preservationPriority"] = request.preservationPriority;
    json["dateAdded"] = QDJSON::encodeDate(request.dateAdded);
    json["totalBytes"] = request.totalBytes();
    json["state"] = request.state();
}

namespace {

// The key is checked first because operator[] on a const object must not be given a missing key.
// The reference points into the document, which must outlive it.
const nlohmann::json& required(const nlohmann::json& json, const char* key)
{
    if (!json.is_object() || !json.contains(key)) {
        throw JSONDecodingError(std::string("request without \"") + key + "\"");
    }
    return json[key];
}

float priority(const nlohmann::json& json, const char* key)
{
    const auto& value = required(json, key);
    // The range is tested as a double before narrowing: 1e300 is a valid JSON number but no float
    // can hold it.
    if (!value.is_number() || std::fabs(value.get<double>()) > std::numeric_limits<float>::max()) {
        throw JSONDecodingError(std::string("request \"") + key + "\" is not a 32-bit number");
    }
    return value.get<float>();
}

} // namespace

std::shared_ptr<QDCloudRequest> QDCloudRequest::fromJson(const nlohmann::json& json)
{
    const auto& id = required(json, "id");
    const auto& infosJson = required(json, "infos");
    const auto& total = required(json, "totalBytes");
    // A total written as -1 or 12.0 is refused, since the parser stores neither as an unsigned
    // number.
    if (!id.is_string() || !infosJson.is_array() || !total.is_number_unsigned()) {
        throw JSONDecodingError("request with a value of the wrong kind");
    }
    AssetInfos infos;
    for (const auto& info : infosJson) {
        infos.push_back(assetInfoFromJson(info));
    }
    const float download = priority(json, "downloadPriority");
    const float preservation = priority(json, "preservationPriority");
    const Date added = QDJSON::decodeDate(required(json, "dateAdded"));
    State state = stateFromJson(required(json, "state"));
    // Plain new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<QDCloudRequest>(new QDCloudRequest(id.get<std::string>(), std::move(infos), download,
        preservation, added, total.get<std::uint64_t>(),
        std::move(state)));
}

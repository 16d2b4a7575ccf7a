// One download request of the cloud store: the infos a caller wants on disk, two priorities, when it
// was made and its state; Update is the snapshot that update closures receive.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AssetInfo.h"
#include "QDFoundation.h"

class QDCloudRequest {
public:
    struct State {
        enum Case { error,
            none,
            waiting,
            downloading,
            complete,
            available,
            canceled };
        Case value = none;
        // The failure an error carries; may be absent and is never written to JSON.
        std::exception_ptr failure;

        static State make(Case value) { return { value, nullptr }; }
        static State failed(std::exception_ptr failure) { return { error, std::move(failure) }; }
        std::string string() const;
        bool operator==(Case other) const { return value == other; }
    };

    // The paths of a request's infos, made once and shared by its updates: a download sends an
    // update per record report, and copying every path into each would grow with the square of them.
    class Paths {
    public:
        Paths();
        explicit Paths(std::shared_ptr<const std::vector<std::string>> paths);
        operator const std::vector<std::string>&() const { return *paths_; }
        bool empty() const { return paths_->empty(); }

    private:
        std::shared_ptr<const std::vector<std::string>> paths_;
    };

    struct Update {
        explicit Update(const QDCloudRequest& request);

        std::string id;
        std::int64_t items;
        Paths paths;
        std::uint64_t totalBytes;
        State state;
        double progress;
    };

    // A new request in state waiting; totalBytes is the infos' sum now.
    QDCloudRequest(std::string id, AssetInfos infos, float downloadPriority, float preservationPriority, Date dateAdded);
    virtual ~QDCloudRequest() = default;

    const std::string id;
    const float downloadPriority;
    const float preservationPriority;
    const Date dateAdded;

    virtual const AssetInfos& infos() const { return infos_; }
    virtual std::uint64_t totalBytes() const { return totalBytes_; }
    virtual State state() const;
    virtual void setState(State state);
    virtual std::vector<std::string> paths() const;
    // The share of totalBytes received so far; 0 when totalBytes is 0.
    virtual double progress() const;
    // Sets the fraction of one of its infos, keeping the received bytes summed as they change.
    virtual void setProgress(AssetInfo& info, double fraction);
    // The first info of that path, or null.
    virtual std::shared_ptr<AssetInfo> info(const std::string& path) const;

    // Strict on every key but "state", whose value never fails (any other text is none).
    static std::shared_ptr<QDCloudRequest> fromJson(const nlohmann::json& json);

private:
    QDCloudRequest(std::string id, AssetInfos infos, float downloadPriority, float preservationPriority, Date dateAdded,
        std::uint64_t totalBytes, State state);

    AssetInfos infos_;
    std::shared_ptr<const std::vector<std::string>> paths_;
    std::uint64_t totalBytes_;
    mutable std::mutex progressMutex_;
    std::uint64_t progressBytes_;
    mutable std::mutex stateMutex_;
    State state_;
};

void to_json(nlohmann::json& json, const QDCloudRequest& request);
void to_json(nlohmann::json& json, const QDCloudRequest::State& state);
QDCloudRequest::State stateFromJson(const nlohmann::json& json);

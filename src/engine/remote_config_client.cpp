/*
 * Serves remote configuration values from an active document that changes only when the caller
 * activates a fetched one. A fetch is answered from the recent-result cache, from the defaults
 * document, or by one transport request that later fetches join. Transport threads only drop
 * replies into a locked mailbox; the pump empties it once per frame and runs the continuations on
 * the main thread. A fetched document stays invisible to the typed reads until activate copies it
 * over, so callers fetch first, then activate, then read.
 */
#include "engine/remote_config_client.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/remote_config_document.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace hh {

namespace {

using Clock = std::chrono::steady_clock;
using Document = RemoteConfigDocument;

// Filled by the transports (from any thread), emptied by the main thread; outlives the engine if
// a request does.
struct Mailbox {
  std::mutex mutex;
  std::vector<std::pair<uint64_t, RemoteConfigReply>> done;
};

// Runs remote-configuration continuations on the main thread, once per frame after late update.
class RemoteConfigPump final : public Subsystem {
 public:
  // The pump of the running engine, added on first use; nullptr when no engine runs.
  static RemoteConfigPump* current() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    if (auto* p = e->subsystem<RemoteConfigPump>()) return p;
    return e->addSubsystem(std::make_unique<RemoteConfigPump>());
  }

  void post(std::function<void()> fn) { ready_.push_back(std::move(fn)); }
  // Registers the continuation of a request; its reply is posted to the mailbox under the ticket.
  uint64_t expect(std::function<void(RemoteConfigReply&&)> fn) {
    const uint64_t ticket = next_++;
    waiting_.emplace(ticket, std::move(fn));
    return ticket;
  }
  const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }

  void postLateUpdate() override {
    // Continuations may start further steps; those run in a later drain, not in this one.
    std::vector<std::function<void()>> ready;
    ready.swap(ready_);
    // The lock is held only for the swap, so a transport thread never waits for a continuation,
    // and a continuation can start a request without meeting a held mutex.
    std::vector<std::pair<uint64_t, RemoteConfigReply>> done;
    {
      std::lock_guard<std::mutex> lock(mailbox_->mutex);
      done.swap(mailbox_->done);
    }
    for (auto& fn : ready) fn();
    for (auto& [ticket, reply] : done) {
      auto it = waiting_.find(ticket);
      if (it == waiting_.end()) continue;
      // Moved out and erased before the call, because the continuation may fetch again and add to
      // this map, which could rehash it and invalidate the iterator.
      auto fn = std::move(it->second);
      waiting_.erase(it);
      fn(std::move(reply));
    }
  }

 private:
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  std::vector<std::function<void()>> ready_;
  std::unordered_map<uint64_t, std::function<void(RemoteConfigReply&&)>> waiting_;
  uint64_t next_ = 1;
};

// Queues `fn` for the next drain of the running engine.
void later(std::function<void()> fn) {
  if (auto* pump = RemoteConfigPump::current()) {
    pump->post(std::move(fn));
  } else {
    Log::error("Remote config: no engine is running; a continuation is dropped");
  }
}

}  // namespace

// Shared so that a reply's continuation can hold a weak pointer and find out whether the client
// still exists.
struct RemoteConfigClient::State {
  std::optional<Document> defaults;
  std::optional<Document> fetched;
  // What the typed reads see. It starts empty: even the shipped defaults reach it only through a
  // fetch and an activate.
  Document active;
  // Time of the last fetch that produced a document, the defaults included; failures leave it
  // unchanged.
  std::optional<Clock::time_point> lastGoodFetch;
  int requests = 0;
  // While a request runs: the continuations of the fetches that joined it.
  std::shared_ptr<std::vector<std::function<void(bool)>>> joining;
};

RemoteConfigClient::RemoteConfigClient(RemoteConfigSettings settings,
                                       std::unique_ptr<RemoteConfigTransport> transport)
    : settings_(std::move(settings)),
      state_(std::make_shared<State>()),
      transport_(std::move(transport)) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values; all
  // of them become 5 s.
  if (!(settings_.timeoutSeconds > 0) || settings_.timeoutSeconds > 5.0)
    settings_.timeoutSeconds = 5.0;
  if (!settings_.defaultsPath.empty()) {
    std::string why;
    std::string reason;
    if (const auto text = Assets::read(settings_.defaultsPath, &why))
      state_->defaults = parseRemoteConfigDocument(*text, reason);
    else
      reason = "the file cannot be read (" + why + ")";
    if (!state_->defaults)
      Log::info("Remote config: no defaults document at " + settings_.defaultsPath + ": " + reason);
  }
}

RemoteConfigClient::~RemoteConfigClient() {
  if (transport_) transport_->cancelAll();
}

// Judges the settings alone and sends nothing. An address takes precedence over the defaults, so
// an unusable address is reported even when a defaults document was loaded.
void RemoteConfigClient::checkDependencies(std::function<void(RemoteConfigStatus)> done) {
  RemoteConfigStatus status = RemoteConfigStatus::Available;
  if (!settings_.url.empty()) {
    if (!isWebAddress(settings_.url)) status = RemoteConfigStatus::UnavailableInvalidAddress;
  } else if (!state_->defaults) {
    status = RemoteConfigStatus::UnavailableNotConfigured;
  }
  later([status, done = std::move(done)] { done(status); });
}

void RemoteConfigClient::fetch(double cacheExpirationSeconds, std::function<void(bool)> done) {
  State& s = *state_;
  const auto now = Clock::now();
  // An expiration of zero or less skips the cache. With 3600, a good fetch 600 s ago answers true
  // at once and leaves the fetched document as it is.
  if (cacheExpirationSeconds > 0 && s.lastGoodFetch &&
      std::chrono::duration<double>(now - *s.lastGoodFetch).count() < cacheExpirationSeconds) {
    later([done = std::move(done)] { done(true); });
    return;
  }
  if (settings_.url.empty()) {
    const bool ok = s.defaults.has_value();
    if (ok) {
      // Copied rather than moved, so the defaults can be served again by the next fetch.
      s.fetched = s.defaults;
      s.lastGoodFetch = now;
    } else {
      Log::info("Remote config: no address and no defaults document; nothing to fetch");
    }
    later([ok, done = std::move(done)] { done(ok); });
    return;
  }
  // An address that is not http or https is never handed to a transport.
  if (!isWebAddress(settings_.url)) {
    Log::info("Remote config: fetch failed: not an http or https address");
    later([done = std::move(done)] { done(false); });
    return;
  }
  auto* pump = RemoteConfigPump::current();
  if (!pump) {
    Log::error("Remote config: no engine is running; the fetch is dropped");
    return;
  }
  // One request at a time: a fetch asked for while one runs hears that one's result.
  if (s.joining) {
    // The joined caller's own expiration no longer matters here; it gets the outcome of the
    // running request.
    s.joining->push_back(std::move(done));
    return;
  }
  auto joining = std::make_shared<std::vector<std::function<void(bool)>>>();
  s.joining = joining;
  const std::size_t max = settings_.maxBodyBytes;
  // Registered before the request starts, since the transport's answer needs the ticket to find
  // its way back here.
  const uint64_t ticket = pump->expect([weak = std::weak_ptr<State>(state_), done = std::move(done),
                                        joining, max](RemoteConfigReply&& r) {
    auto st = weak.lock();
    // Cleared before any continuation runs: one that fetches again must open a new request, not
    // append to the list being walked below.
    if (st && st->joining == joining) st->joining.reset();
    std::string reason = r.ok ? std::string() : r.text;
    std::optional<Document> doc;
    // The limit is checked again on the received text; a body of exactly the limit still passes.
    if (r.ok && r.text.size() > max)
      reason = "the document is larger than " + std::to_string(max) + " bytes";
    else if (r.ok)
      doc = parseRemoteConfigDocument(r.text, reason);
    // A good document that arrives after the client is gone counts as not completed, and has
    // nowhere to be stored.
    const bool ok = doc.has_value() && st;
    if (ok) {
      st->fetched = std::move(*doc);
      st->lastGoodFetch = Clock::now();
    } else if (!doc) {
      Log::info("Remote config: fetch failed: " + reason);
    }
    done(ok);
    for (auto& fn : *joining) fn(ok);
  });
  ++s.requests;
  // Seconds become whole milliseconds, so 2.5 is passed as 2500. The answer owns a share of the
  // mailbox, which keeps it alive if the engine ends first.
  transport_->start(settings_.url, long(std::lround(settings_.timeoutSeconds * 1000.0)), max,
                    [mailbox = pump->mailbox(), ticket](RemoteConfigReply r) {
                      std::lock_guard<std::mutex> lock(mailbox->mutex);
                      mailbox->done.emplace_back(ticket, std::move(r));
                    });
}

void RemoteConfigClient::activate(std::function<void(bool)> done) {
  State& s = *state_;
  const bool ok = s.fetched.has_value();
  // A copy, so the fetched document remains and a repeated activate succeeds again. Without one,
  // the active document is left alone.
  if (ok) s.active = *s.fetched;
  later([ok, done = std::move(done)] { done(ok); });
}

RemoteValue<bool> RemoteConfigClient::getBool(std::string_view key) const {
  return remoteBool(state_->active, key);
}

RemoteValue<double> RemoteConfigClient::getDouble(std::string_view key) const {
  return remoteDouble(state_->active, key);
}

// True for a key of the active document whatever its value, even one that reads as neither a flag
// nor a number.
bool RemoteConfigClient::hasValue(std::string_view key) const {
  return state_->active.find(key) != state_->active.end();
}

int RemoteConfigClient::requestsStarted() const {
  return state_->requests;
}

}  // namespace hh

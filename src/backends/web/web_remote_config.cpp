// The page's remote configuration: fetch with an AbortController for the time limit, the body read
// as a stream and cut off past the size limit, credentials and referrer never sent.

#include "backends/web/web_remote_config.h"

#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/remote_config_document.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace {

// clang-format off
EM_JS(char*, hh_rc_page_url, (), {
  const m = document.querySelector('meta[name="remote-config"]');
  const v = m ? (m.getAttribute("content") || "").trim() : "";
  const n = lengthBytesUTF8(v) + 1;
  const p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
// Answers through _hh_web_remote_config_done(ticket, ok, text): the body when ok, else the reason.
EM_JS(void, hh_rc_fetch, (uint32_t ticket, const char* urlPtr, int timeoutMs, int maxBytes), {
  const url = UTF8ToString(urlPtr);
  const running = Module.hhRemoteConfig || (Module.hhRemoteConfig = new Map());
  const ctl = new AbortController();
  let why = "";
  const timer = setTimeout(() => { why = "timed out"; ctl.abort(); }, timeoutMs);
  running.set(ticket, () => { why = "cancelled"; ctl.abort(); });
  let answered = false;
  const answer = (ok, text) => {
    if (answered) return;
    answered = true;
    clearTimeout(timer);
    running.delete(ticket);
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    try { _hh_web_remote_config_done(ticket, ok ? 1 : 0, p); } finally { _free(p); }
  };
  const tooLarge = "the document is larger than " + maxBytes + " bytes";
  fetch(url, { signal: ctl.signal, credentials: "omit", cache: "no-store", redirect: "follow",
               referrerPolicy: "no-referrer", headers: { "Accept": "application/json" } })
    .then(async (r) => {
      if (!r.ok) { ctl.abort(); return answer(false, "HTTP status " + r.status); }
      const declared = Number(r.headers.get("content-length"));
      if (declared > maxBytes) { ctl.abort(); return answer(false, tooLarge); }
      const parts = [];
      let size = 0;
      if (r.body) {
        const reader = r.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          // The total is checked before the chunk is kept, so a body with no content-length
          // header, which passes the test above as 0, still stops early: with a limit of 65536,
          // chunks of 40000 and 30000 bytes add up to 70000 and the second is refused.
          size += value.length;
          if (size > maxBytes) { ctl.abort(); return answer(false, tooLarge); }
          parts.push(value);
        }
      }
      const all = new Uint8Array(size);
      let at = 0;
      for (const p of parts) { all.set(p, at); at += p.length; }
      let text;
      try { text = new TextDecoder("utf-8", { fatal: true }).decode(all); }
      catch (e) { return answer(false, "the document is not valid UTF-8"); }
      answer(true, text);
    })
    .catch((e) => answer(false, why || ("the request failed: " + (e && e.message ? e.message : e))));
});
// Does nothing for a ticket already answered, because answer() takes it out of the map. For a
// request still in flight the abort rejects the fetch, so the "cancelled" answer arrives on a
// later turn of the event loop, not inside this call.
EM_JS(void, hh_rc_abort, (uint32_t ticket), {
  const abort = Module.hhRemoteConfig && Module.hhRemoteConfig.get(ticket);
  if (abort) abort();
});
// clang-format on

}  // namespace

namespace hh {

namespace {

using Clock = std::chrono::steady_clock;
using Document = RemoteConfigDocument;

struct Reply {
  bool ok = false;
  // The body when ok, else why not.
  std::string text;
};

// Holds the browser's answers until the engine's drain, once per frame after late update, so a
// continuation never runs inside the call that started its step.
class WebRemoteConfigPump final : public Subsystem {
 public:
  // The first call in an engine adds the pump and later calls find the same one, so tickets and
  // answers meet in one place. Null when no engine is running.
  static WebRemoteConfigPump* current() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    if (auto* p = e->subsystem<WebRemoteConfigPump>()) return p;
    return e->addSubsystem(std::make_unique<WebRemoteConfigPump>());
  }

  void post(std::function<void()> fn) { ready_.push_back(std::move(fn)); }
  uint32_t expect(std::function<void(Reply&&)> fn) {
    const uint32_t ticket = next_++;
    waiting_.emplace(ticket, std::move(fn));
    return ticket;
  }
  void arrived(uint32_t ticket, Reply r) { arrived_.emplace_back(ticket, std::move(r)); }

  void postLateUpdate() override {
    // Continuations may start further steps; those run in a later drain, not in this one.
    std::vector<std::function<void()>> ready;
    // Swapping first leaves the member empty, so a continuation that calls post() appends to a
    // fresh vector and does not invalidate the one being looped over.
    ready.swap(ready_);
    std::vector<std::pair<uint32_t, Reply>> arrived;
    arrived.swap(arrived_);
    for (auto& fn : ready) fn();
    for (auto& [ticket, reply] : arrived) {
      auto it = waiting_.find(ticket);
      // An answer whose ticket has no handler left, such as a second one for the same request, is
      // dropped.
      if (it == waiting_.end()) continue;
      // The handler is moved out and its entry erased before the call, because it may start
      // another fetch, and the insertion in expect() can rehash the map and invalidate the
      // iterator.
      auto fn = std::move(it->second);
      waiting_.erase(it);
      fn(std::move(reply));
    }
  }

 private:
  std::vector<std::function<void()>> ready_;
  std::vector<std::pair<uint32_t, Reply>> arrived_;
  std::unordered_map<uint32_t, std::function<void(Reply&&)>> waiting_;
  // Starts at 1 because State::running uses 0 for no request.
  uint32_t next_ = 1;
};

// Used even when a result is known at once, so that a caller's continuation runs after its own
// call has returned, in the next drain.
void later(std::function<void()> fn) {
  if (auto* pump = WebRemoteConfigPump::current()) {
    pump->post(std::move(fn));
  } else {
    Log::error("Remote config: no engine is running; a continuation is dropped");
  }
}

}  // namespace

}  // namespace hh

// Called by the script, which frees its buffer as soon as this returns, so the text is copied
// here. The answer is only queued; its handler runs in the pump's drain.
extern "C" EMSCRIPTEN_KEEPALIVE void hh_web_remote_config_done(uint32_t ticket, int ok,
                                                               const char* text) {
  if (auto* pump = hh::WebRemoteConfigPump::current())
    pump->arrived(ticket, {ok != 0, text ? std::string(text) : std::string()});
}

namespace hh {

// Shared so that a request's handler can hold it weakly and notice that the service has gone. A
// document passes from fetched to active only in activate(), and the getters read active alone.
struct WebRemoteConfig::State {
  std::optional<Document> defaults;
  std::optional<Document> fetched;
  Document active;
  std::optional<Clock::time_point> lastGoodFetch;
  int requests = 0;
  // The running request's ticket, 0 when none runs.
  uint32_t running = 0;
  // While a request runs: the continuations of the fetches that joined it.
  std::shared_ptr<std::vector<std::function<void(bool)>>> joining;
};

// The script allocates the buffer with _malloc, so it is copied into a string and released here
// with free.
std::string pageRemoteConfigUrl() {
  char* text = hh_rc_page_url();
  std::string url = text ? text : "";
  std::free(text);
  return url;
}

WebRemoteConfig::WebRemoteConfig(WebRemoteConfigSettings settings)
    : settings_(std::move(settings)), state_(std::make_shared<State>()) {
  // The negated comparison also catches NaN, which fails every ordering test: 0, -1, NaN and 8 all
  // become 5.0, while 2.5 stays.
  if (!(settings_.timeoutSeconds > 0) || settings_.timeoutSeconds > 5.0)
    settings_.timeoutSeconds = 5.0;
  if (!settings_.defaultsPath.empty()) {
    std::string reason;
    if (const auto text = Assets::read(settings_.defaultsPath, &reason))
      state_->defaults = parseRemoteConfigDocument(*text, reason);
    if (!state_->defaults)
      Log::info("Remote config: no defaults document at " + settings_.defaultsPath + ": " + reason);
  }
}

// The request's handler may still run after this. It then finds the State gone and calls the
// waiting continuations with false, so they must not rely on this object.
WebRemoteConfig::~WebRemoteConfig() {
  if (state_->running) hh_rc_abort(state_->running);
}

// Judges the configuration only and sends no request. The defaults document counts only when the
// address is empty; a malformed address is reported even if defaults were loaded.
void WebRemoteConfig::checkDependencies(std::function<void(RemoteConfigStatus)> done) {
  RemoteConfigStatus status = RemoteConfigStatus::Available;
  if (!settings_.url.empty()) {
    if (!isWebAddress(settings_.url)) status = RemoteConfigStatus::UnavailableInvalidAddress;
  } else if (!state_->defaults) {
    status = RemoteConfigStatus::UnavailableNotConfigured;
  }
  later([status, done = std::move(done)] { done(status); });
}

void WebRemoteConfig::fetch(double cacheExpirationSeconds, std::function<void(bool)> done) {
  State& s = *state_;
  const auto now = Clock::now();
  // An expiration of 0 or less skips this test and asks again. With 3600, a good fetch 100 s ago
  // answers true without a request. The steady clock keeps the age right when the system time is
  // changed.
  if (cacheExpirationSeconds > 0 && s.lastGoodFetch &&
      std::chrono::duration<double>(now - *s.lastGoodFetch).count() < cacheExpirationSeconds) {
    later([done = std::move(done)] { done(true); });
    return;
  }
  // Without an address the defaults document takes the server's place: it becomes the fetched one,
  // counts as a good fetch for the cache test, and still needs activate() before the getters see
  // it.
  if (settings_.url.empty()) {
    const bool ok = s.defaults.has_value();
    if (ok) {
      s.fetched = s.defaults;
      s.lastGoodFetch = now;
    } else {
      Log::info("Remote config: no address and no defaults document; nothing to fetch");
    }
    later([ok, done = std::move(done)] { done(ok); });
    return;
  }
  // An address that is not http or https is never handed to the browser.
  if (!isWebAddress(settings_.url)) {
    Log::info("Remote config: fetch failed: not an http or https address");
    later([done = std::move(done)] { done(false); });
    return;
  }
  auto* pump = WebRemoteConfigPump::current();
  if (!pump) {
    Log::error("Remote config: no engine is running; the fetch is dropped");
    return;
  }
  // One request at a time: a fetch asked for while one runs hears that one's result.
  if (s.joining) {
    s.joining->push_back(std::move(done));
    return;
  }
  // Owned by both the State and the handler, so callers that joined are still answered if the
  // service is destroyed first.
  auto joining = std::make_shared<std::vector<std::function<void(bool)>>>();
  s.joining = joining;
  const uint32_t ticket = pump->expect([weak = std::weak_ptr<State>(state_), done = std::move(done),
                                        joining, max = settings_.maxBodyBytes](Reply&& r) {
    auto st = weak.lock();
    // Cleared before the continuations run, so one that calls fetch() again starts a new request
    // and does not join this finished list.
    if (st && st->joining == joining) {
      st->joining.reset();
      st->running = 0;
    }
    std::string reason = r.ok ? std::string() : r.text;
    std::optional<Document> doc;
    if (r.ok && r.text.size() > max)
      reason = "the document is larger than " + std::to_string(max) + " bytes";
    else if (r.ok)
      doc = parseRemoteConfigDocument(r.text, reason);
    // Success needs a parsed document and a living service. On failure fetched and lastGoodFetch
    // keep their earlier values, so a document fetched before can still be activated.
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
  s.running = ticket;
  ++s.requests;
  // Seconds become whole milliseconds, 2.5 giving 2500; the constructor's 5 s ceiling keeps the
  // conversion to int in range.
  hh_rc_fetch(ticket, settings_.url.c_str(), int(std::lround(settings_.timeoutSeconds * 1000.0)),
              int(settings_.maxBodyBytes));
}

void WebRemoteConfig::activate(std::function<void(bool)> done) {
  State& s = *state_;
  // The document is copied, not moved, so a repeated activate() succeeds again. The getters see
  // the new values at once, before done is called in the next drain.
  const bool ok = s.fetched.has_value();
  if (ok) s.active = *s.fetched;
  later([ok, done = std::move(done)] { done(ok); });
}

RemoteValue<bool> WebRemoteConfig::getBool(std::string_view key) const {
  return remoteBool(state_->active, key);
}

RemoteValue<double> WebRemoteConfig::getDouble(std::string_view key) const {
  return remoteDouble(state_->active, key);
}

bool WebRemoteConfig::hasValue(std::string_view key) const {
  return state_->active.find(key) != state_->active.end();
}

int WebRemoteConfig::requestsStarted() const {
  return state_->requests;
}

}  // namespace hh

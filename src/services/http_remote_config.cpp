/*
 * Fetches a settings document over HTTP on a worker thread and hands it to the game in two steps:
 * fetch stores the parsed document in `fetched`, and activate copies it into `active`, the one the
 * getters read. A worker leaves its result in a mailbox under a ticket; the pump, an engine
 * subsystem, empties the mailbox after late update and runs the continuation filed under that
 * ticket. A callback therefore never runs inside the call it was passed to, and with no engine
 * running it is dropped. With an empty address the defaults document stands in for the server,
 * through the same two steps.
 */
#include "services/http_remote_config.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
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

// What a worker thread hands back: plain data only, never an engine object.
struct WorkerResult {
  // While false, `reason` says what went wrong and `doc` is left as constructed.
  bool ok = false;
  std::string reason;
  Document doc;
};

// Filled by worker threads, emptied by the main thread; outlives the engine if a worker does.
struct Mailbox {
  std::mutex mutex;
  // Ticket and result, in the order the workers finished.
  std::vector<std::pair<uint64_t, WorkerResult>> done;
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

  // Takes no lock, so it is for the main thread only; workers go through the mailbox.
  void post(std::function<void()> fn) { ready_.push_back(std::move(fn)); }
  // Registers the continuation of a worker's task; the worker posts its result under the ticket.
  uint64_t expect(std::function<void(WorkerResult&&)> fn) {
    // Tickets count up and are not reused, so a late result cannot reach another task's
    // continuation.
    const uint64_t ticket = next_++;
    waiting_.emplace(ticket, std::move(fn));
    return ticket;
  }
  const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }

  void postLateUpdate() override {
    // Continuations may start further tasks; those run in a later drain, not in this one.
    std::vector<std::function<void()>> ready;
    // Swapping also keeps a post() made by a continuation from growing the vector that is being
    // looped over.
    ready.swap(ready_);
    std::vector<std::pair<uint64_t, WorkerResult>> done;
    {
      // The lock covers the swap alone. A continuation may call fetch, which locks this same mutex
      // when no thread can be started; holding it here would deadlock.
      std::lock_guard<std::mutex> lock(mailbox_->mutex);
      done.swap(mailbox_->done);
    }
    for (auto& fn : ready) fn();
    for (auto& [ticket, result] : done) {
      auto it = waiting_.find(ticket);
      if (it == waiting_.end()) continue;
      // Moved out and erased before the call: the continuation may call expect(), whose insertion
      // can rehash the map and invalidate `it`.
      auto fn = std::move(it->second);
      waiting_.erase(it);
      fn(std::move(result));
    }
  }

 private:
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  std::vector<std::function<void()>> ready_;
  std::unordered_map<uint64_t, std::function<void(WorkerResult&&)>> waiting_;
  uint64_t next_ = 1;
};

// Queues `fn` for the next drain of the running engine.
void later(std::function<void()> fn) {
  // When the continuation is dropped its callback is never called, so a caller must not wait for
  // it without a running engine.
  if (auto* pump = RemoteConfigPump::current()) {
    pump->post(std::move(fn));
  } else {
    Log::error("Remote config: no engine is running; a continuation is dropped");
  }
}

// Moved into the worker as its own copy, so the worker never reads the service's settings.
struct Request {
  std::string url;
  long timeoutMs = 5000;
  std::size_t maxBytes = 64 * 1024;
};

// `tooLarge` sets the size abort apart from other write errors, since libcurl reports a refused
// chunk just as a write error.
struct Body {
  std::string data;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
};

// Called by libcurl once per chunk. The size is tested before appending, so `data` never exceeds
// the limit: with 65536 allowed and 60000 held, a chunk of 5536 still fits and one of 5537 ends
// the transfer.
size_t writeBody(char* ptr, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (body->data.size() + n > body->maxBytes) {
    body->tooLarge = true;
    // Anything but n aborts the transfer.
    return 0;
  }
  body->data.append(ptr, n);
  return n;
}

// libcurl and its TLS and directory stack are loaded at the first request, so a game with no
// remote-config address never maps them.
struct CurlApi {
  // decltype takes each signature from curl's header without creating a link-time reference to the
  // function.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
};

// The loaded library, or nullptr with the reason it could not be loaded.
const CurlApi* curlApi(std::string& reason) {
  // Loading happens once per process, even when two workers get here together. A failure is kept
  // too: later requests get the same reason and no new attempt is made.
  static CurlApi api;
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] {
    // The handle is never closed, so the function pointers stay valid until the process ends.
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a request.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      failure = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown error");
      return;
    }
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) ok = false;
    };
    get(api.global_init, "curl_global_init");
    get(api.easy_init, "curl_easy_init");
    get(api.easy_cleanup, "curl_easy_cleanup");
    get(api.easy_setopt, "curl_easy_setopt");
    get(api.easy_getinfo, "curl_easy_getinfo");
    get(api.easy_strerror, "curl_easy_strerror");
    get(api.multi_init, "curl_multi_init");
    get(api.multi_cleanup, "curl_multi_cleanup");
    get(api.multi_add_handle, "curl_multi_add_handle");
    get(api.multi_remove_handle, "curl_multi_remove_handle");
    get(api.multi_perform, "curl_multi_perform");
    get(api.multi_info_read, "curl_multi_info_read");
    get(api.multi_poll, "curl_multi_poll");
    get(api.multi_strerror, "curl_multi_strerror");
    // Tested before global_init is called, because that pointer may itself be the missing one.
    if (!ok)
      failure = "libcurl is too old: a function it must have is missing";
    else if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      failure = "libcurl could not start";
  });
  if (!failure.empty()) {
    reason = failure;
    return nullptr;
  }
  return &api;
}

// One request on the calling (worker) thread. Polls `cancel` every 50 ms so that a service being
// destroyed never waits for a slow server.
WorkerResult runRequest(const Request& req, const std::atomic<bool>& cancel) {
  WorkerResult out;
  const CurlApi* c = curlApi(out.reason);
  if (!c) return out;
  CURL* easy = c->easy_init();
  // The multi interface returns between steps, which leaves room to look at `cancel`; a blocking
  // easy_perform would hold the thread until the transfer ended.
  CURLM* multi = c->multi_init();
  if (!easy || !multi) {
    if (easy) c->easy_cleanup(easy);
    if (multi) c->multi_cleanup(multi);
    out.reason = "libcurl could not start a transfer";
    return out;
  }
  Body body;
  body.maxBytes = req.maxBytes;
  // Zeroed so that an empty text means libcurl wrote no message; the generic text for the code is
  // used then.
  char errorText[CURL_ERROR_SIZE] = {};
  c->easy_setopt(easy, CURLOPT_URL, req.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  // Redirects are held to the same two schemes, so a server cannot send the request on to, say, a
  // file address.
  c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  c->easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  c->easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
  c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, req.timeoutMs);
  c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, req.timeoutMs);
  // Requests run off the main thread, where libcurl must not use signals for its time-outs.
  c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A proxy from the environment never sees loopback traffic.
  c->easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  c->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  c->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Acts on the length a server announces; a body sent without one is stopped by writeBody.
  c->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(req.maxBytes));
  c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
  c->easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  c->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  c->easy_setopt(easy, CURLOPT_USERAGENT, "honkhaul-remote-config/1");
  c->multi_add_handle(multi, easy);

  // A second guard beside libcurl's own time-out, in case a phase escapes it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(req.timeoutMs + 250);
  // At 5000 ms the guard falls due after 5250 ms, so libcurl's own time-out normally comes first
  // and supplies its own message. `finished` stays false on each exit that has already set a
  // reason.
  bool finished = false;
  CURLcode code = CURLE_OK;
  while (true) {
    int running = 0;
    const CURLMcode mc = c->multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      out.reason = c->multi_strerror(mc);
      break;
    }
    int left = 0;
    // Read before the cancel and deadline tests, so a transfer that completed in this very step
    // still counts.
    while (CURLMsg* msg = c->multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) {
        // Copied out because the message does not survive the removal of the handle below.
        code = msg->data.result;
        finished = true;
      }
    }
    if (finished) break;
    // Nothing is left to wait for, and without this exit the loop would go on polling until the
    // deadline.
    if (running == 0) {
      out.reason = "the transfer ended without a result";
      break;
    }
    if (cancel.load()) {
      out.reason = "cancelled";
      break;
    }
    if (Clock::now() >= deadline) {
      out.reason = "timed out";
      break;
    }
    // Sleeps until there is socket activity or 50 ms have passed, so the loop neither spins nor
    // leaves a cancel unnoticed for long.
    c->multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  // Must be read before the handle is freed. The easy handle then leaves the multi handle before
  // either is cleaned up, as libcurl requires.
  long status = 0;
  c->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  c->multi_remove_handle(multi, easy);
  c->easy_cleanup(easy);
  c->multi_cleanup(multi);

  if (!finished) return out;
  // Comes ahead of the general error case, whose message for a refused chunk would not mention the
  // limit.
  if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    out.reason = "the document is larger than " + std::to_string(req.maxBytes) + " bytes";
  } else if (code != CURLE_OK) {
    out.reason = errorText[0] ? std::string(errorText) : std::string(c->easy_strerror(code));
  } else if (status < 200 || status > 299) {
    // To libcurl a 404 is a completed transfer; without this test the error page would be parsed
    // as a document.
    out.reason = "HTTP status " + std::to_string(status);
  } else if (auto doc = parseRemoteConfigDocument(body.data, out.reason)) {
    out.ok = true;
    out.doc = std::move(*doc);
  }
  return out;
}

}  // namespace

// ---- the HTTP service ----

struct HttpRemoteConfig::State {
  // Main thread only.
  std::optional<Document> defaults;
  // The last good document, waiting for activate. It is kept afterwards, so activating again
  // succeeds with the same values.
  std::optional<Document> fetched;
  // Holds nothing from the defaults until a fetch and an activate have brought them here.
  Document active;
  // Unset until a fetch succeeds, so the first fetch cannot be answered from the cache.
  std::optional<Clock::time_point> lastGoodFetch;
  int requests = 0;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Worker> workers;
  // While a request runs: the continuations of the fetches that joined it.
  std::shared_ptr<std::vector<std::function<void(bool)>>> joining;
  // Shared with the workers.
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);

  // Joins only workers that have raised their flag, so the main thread does not wait for a slow
  // server. The join must precede the erase: destroying a joinable std::thread terminates the
  // program.
  void reapFinished() {
    for (auto it = workers.begin(); it != workers.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// An unset variable leaves the address empty, which selects the defaults document.
HttpRemoteConfigSettings remoteConfigSettingsFromEnvironment(const std::string& assetDir) {
  HttpRemoteConfigSettings s;
  if (const char* url = std::getenv("HONKHAUL_REMOTE_CONFIG_URL")) s.url = url;
  s.defaultsPath = assetDir + "/config/remote_defaults.json";
  return s;
}

HttpRemoteConfig::HttpRemoteConfig(HttpRemoteConfigSettings settings)
    : settings_(std::move(settings)), state_(std::make_shared<State>()) {
  // Written as a negated comparison so that NaN is caught as well: 0, -1, NaN and 8 all become 5,
  // while 2.5 stays.
  if (!(settings_.timeoutSeconds > 0) || settings_.timeoutSeconds > 5.0)
    settings_.timeoutSeconds = 5.0;
  // A missing or unreadable document is only logged. It matters later and only without an address,
  // when checkDependencies reports "not configured" and fetch completes with false.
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

// The flag goes up first, so that all workers wind down together while they are joined one by one.
// Their results stay in the mailbox; if the pump still drains it, the waiting callbacks hear false
// because the State is gone.
HttpRemoteConfig::~HttpRemoteConfig() {
  state_->cancel->store(true);
  for (auto& w : state_->workers)
    if (w.thread.joinable()) w.thread.join();
}

// Judges the address by its form and sends nothing. A malformed address is reported even when a
// defaults document exists, as the defaults count only when the address is empty.
void HttpRemoteConfig::checkDependencies(std::function<void(RemoteConfigStatus)> done) {
  RemoteConfigStatus status = RemoteConfigStatus::Available;
  if (!settings_.url.empty()) {
    if (!isWebAddress(settings_.url)) status = RemoteConfigStatus::UnavailableInvalidAddress;
  } else if (!state_->defaults) {
    status = RemoteConfigStatus::UnavailableNotConfigured;
  }
  later([status, done = std::move(done)] { done(status); });
}

void HttpRemoteConfig::fetch(double cacheExpirationSeconds, std::function<void(bool)> done) {
  State& s = *state_;
  const auto now = Clock::now();
  // With an expiration of 3600, a good fetch 600 seconds ago answers true with no request; 0 or
  // less always skips the cache.
  if (cacheExpirationSeconds > 0 && s.lastGoodFetch &&
      std::chrono::duration<double>(now - *s.lastGoodFetch).count() < cacheExpirationSeconds) {
    later([done = std::move(done)] { done(true); });
    return;
  }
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
  auto* pump = RemoteConfigPump::current();
  if (!pump) {
    Log::error("Remote config: no engine is running; the fetch is dropped");
    return;
  }
  // One request at a time: a fetch asked for while one runs hears that one's result.
  if (s.joining) {
    // Only the callback is kept; it runs after that of the fetch that started the request.
    s.joining->push_back(std::move(done));
    return;
  }
  s.reapFinished();
  // The continuation holds the list too, so it outlives both the reset of the State's member and
  // the service.
  auto joining = std::make_shared<std::vector<std::function<void(bool)>>>();
  s.joining = joining;
  // Holds the State weakly, so a pending request does not keep a destroyed service's data alive.
  const uint64_t ticket = pump->expect(
      [weak = std::weak_ptr<State>(state_), done = std::move(done), joining](WorkerResult&& r) {
        auto st = weak.lock();
        // Cleared before any callback runs: a fetch made from a callback then starts a new request
        // and does not append to the list being walked below.
        if (st && st->joining == joining) st->joining.reset();
        // A failure leaves the previous `fetched` and its time stamp untouched.
        if (r.ok && st) {
          st->fetched = std::move(r.doc);
          st->lastGoodFetch = Clock::now();
        } else if (!r.ok) {
          Log::info("Remote config: fetch failed: " + r.reason);
        }
        done(r.ok && st);
        for (auto& fn : *joining) fn(r.ok && st);
      });
  Request req{settings_.url, long(std::lround(settings_.timeoutSeconds * 1000.0)),
              settings_.maxBodyBytes};
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Mailbox> mailbox = pump->mailbox();
  try {
    std::thread t([req = std::move(req), mailbox, cancel = s.cancel, finished, ticket] {
      WorkerResult r = runRequest(req, *cancel);
      {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        mailbox->done.emplace_back(ticket, std::move(r));
      }
      // Raised last, after the result is posted, so a reaped worker has always delivered.
      finished->store(true);
    });
    s.workers.push_back({std::move(t), finished});
    // Reached only once the thread exists; joined fetches and failed starts are not counted.
    ++s.requests;
  } catch (const std::system_error& e) {
    // The failure goes through the mailbox like any result. Otherwise `joining` would stay set and
    // each later fetch that needs the server would join a request that never ends.
    WorkerResult r;
    r.reason = std::string("no worker thread: ") + e.what();
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    mailbox->done.emplace_back(ticket, std::move(r));
  }
}

void HttpRemoteConfig::activate(std::function<void(bool)> done) {
  State& s = *state_;
  const bool ok = s.fetched.has_value();
  // The getters see the new values at once, before `done` is called.
  if (ok) s.active = *s.fetched;
  later([ok, done = std::move(done)] { done(ok); });
}

RemoteValue<bool> HttpRemoteConfig::getBool(std::string_view key) const {
  return remoteBool(state_->active, key);
}

RemoteValue<double> HttpRemoteConfig::getDouble(std::string_view key) const {
  return remoteDouble(state_->active, key);
}

// Tests presence alone, whatever type the value has.
bool HttpRemoteConfig::hasValue(std::string_view key) const {
  return state_->active.find(key) != state_->active.end();
}

int HttpRemoteConfig::requestsStarted() const {
  return state_->requests;
}

}  // namespace hh

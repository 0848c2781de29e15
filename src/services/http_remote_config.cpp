/*
 * Fetches the remote configuration document over HTTP or HTTPS without blocking the calling
 * thread. The transport starts a worker thread for a request, the worker drives one libcurl
 * transfer in short steps, and the reply callback normally runs on that worker. A shared atomic
 * flag tells workers to stop, and the destructor sets it before joining them. The libcurl
 * functions are resolved once per process and reached through a table of pointers.
 */
#include "services/http_remote_config.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace hh {

namespace {

using Clock = std::chrono::steady_clock;

// Copied into the worker's closure, so the caller's url need not outlive start().
struct Request {
  std::string url;
  long timeoutMs = 5000;
  std::size_t maxBytes = 64 * 1024;
};

// tooLarge records why writeBody() stopped, because libcurl reports a refused write only as a
// general write error.
struct Body {
  std::string data;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
};

size_t writeBody(char* ptr, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  // Checked before appending, so data never grows past the limit. With a limit of 65536 and 65000
  // bytes held, a chunk of 536 is accepted and one of 537 is refused.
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
  // decltype takes each signature from the curl header, so calls are type-checked although the
  // addresses come from dlsym at run time.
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
  // call_once makes concurrent workers wait until loading is done; afterwards the table and the
  // failure text are only read, so they need no lock. A failure is remembered and not retried.
  static CurlApi api;
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] {
    // The handle is never closed, since the function pointers stay in use for the rest of the
    // process.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      failure = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown error");
      return;
    }
    bool ok = true;
    // Casts the symbol to the type of the field it fills. A missing symbol only clears ok, and the
    // check after the list must come before global_init is called, as that pointer may be the null
    // one.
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
RemoteConfigReply runRequest(const Request& req, const std::atomic<bool>& cancel) {
  RemoteConfigReply out;
  const CurlApi* c = curlApi(out.text);
  if (!c) return out;
  CURL* easy = c->easy_init();
  // The multi interface is used for a single transfer because a plain easy perform would block
  // until the end and leave no chance to look at cancel.
  CURLM* multi = c->multi_init();
  if (!easy || !multi) {
    if (easy) c->easy_cleanup(easy);
    if (multi) c->multi_cleanup(multi);
    out.text = "libcurl could not start a transfer";
    return out;
  }
  Body body;
  body.maxBytes = req.maxBytes;
  char errorText[CURL_ERROR_SIZE] = {};
  c->easy_setopt(easy, CURLOPT_URL, req.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects carry their own protocol limit, so a server cannot send the client on to another
  // scheme such as file.
  c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  c->easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  c->easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
  c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, req.timeoutMs);
  c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, req.timeoutMs);
  // Keeps libcurl from using signals for time-outs, which is required with several threads.
  c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A proxy from the environment never sees loopback traffic.
  c->easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  c->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  c->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // This limit acts on a length the server declares; writeBody() counts the bytes that really
  // arrive and so covers replies without one.
  c->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(req.maxBytes));
  c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
  c->easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  // errorText and body are used by libcurl during the transfer, so both must live until the handle
  // is cleaned up.
  c->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  c->easy_setopt(easy, CURLOPT_USERAGENT, "honkhaul-remote-config/1");
  c->multi_add_handle(multi, easy);

  // A second guard beside libcurl's own time-out, in case a phase escapes it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(req.timeoutMs + 250);
  bool finished = false;
  CURLcode code = CURLE_OK;
  while (true) {
    int running = 0;
    const CURLMcode mc = c->multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      out.text = c->multi_strerror(mc);
      break;
    }
    int left = 0;
    // Results are drained before cancel and the deadline are looked at, so a transfer that
    // completed in this step still counts as finished.
    while (CURLMsg* msg = c->multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) {
        code = msg->data.result;
        finished = true;
      }
    }
    if (finished) break;
    if (running == 0) {
      out.text = "the transfer ended without a result";
      break;
    }
    if (cancel.load()) {
      out.text = "cancelled";
      break;
    }
    if (Clock::now() >= deadline) {
      out.text = "timed out";
      break;
    }
    // Returns early on socket activity, so the 50 ms bound only the idle wait and not the transfer
    // speed.
    c->multi_poll(multi, nullptr, 0, 50, nullptr);
  }
  long status = 0;
  // Must be read before the handle is cleaned up; it stays 0 if no response arrived.
  c->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // The easy handle has to leave the multi handle before either is cleaned up.
  c->multi_remove_handle(multi, easy);
  c->easy_cleanup(easy);
  c->multi_cleanup(multi);

  // The loop has already put the reason into out.text.
  if (!finished) return out;
  // The size test comes first, otherwise an oversized document would be reported as a write
  // failure.
  if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    out.text = "the document is larger than " + std::to_string(req.maxBytes) + " bytes";
  } else if (code != CURLE_OK) {
    // libcurl may leave the buffer empty, in which case the generic text for the code is used.
    out.text = errorText[0] ? std::string(errorText) : std::string(c->easy_strerror(code));
  } else if (status < 200 || status > 299) {
    out.text = "HTTP status " + std::to_string(status);
  } else {
    out.ok = true;
    out.text = std::move(body.data);
  }
  return out;
}

// libcurl on worker threads, one a request; a cancelled request answers within 50 ms.
class CurlTransport final : public RemoteConfigTransport {
 public:
  // Joining is needed because destroying a joinable std::thread terminates the program. Callbacks
  // may still run until the joins return, so whatever they use must live that long, and a callback
  // must not destroy the transport from its own worker.
  ~CurlTransport() override {
    cancel_->store(true);
    for (auto& w : workers_)
      if (w.thread.joinable()) w.thread.join();
  }

  void start(const std::string& url, long timeoutMs, std::size_t maxBytes,
             std::function<void(RemoteConfigReply)> answer) override {
    // Finished threads are collected here, at the next request. workers_ has no lock, so calls to
    // start() must not overlap.
    reapFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Shared so that the callback survives a failed thread creation: the closure is lost then, but
    // the catch block can still answer, on the calling thread.
    auto reply = std::make_shared<std::function<void(RemoteConfigReply)>>(std::move(answer));
    try {
      std::thread t([req = Request{url, timeoutMs, maxBytes}, cancel = cancel_, finished, reply] {
        (*reply)(runRequest(req, *cancel));
        // Set after the callback returns, so reapFinished() never waits for a callback to run.
        finished->store(true);
      });
      workers_.push_back({std::move(t), finished});
    } catch (const std::system_error& e) {
      (*reply)({false, std::string("no worker thread: ") + e.what()});
    }
  }

  // The flag is not cleared again, so requests started later are cancelled too.
  void cancelAll() override { cancel_->store(true); }

 private:
  void reapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished->load()) {
        // The join must precede the erase; it is brief because the worker has only its exit left.
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Worker> workers_;
  // Shared with the workers.
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

HttpRemoteConfigSettings remoteConfigSettingsFromEnvironment(const std::string& assetDir) {
  HttpRemoteConfigSettings s;
  // An unset variable leaves the default url in place; assigning a null pointer to a string would
  // be undefined.
  if (const char* url = std::getenv("HONKHAUL_REMOTE_CONFIG_URL")) s.url = url;
  s.defaultsPath = assetDir + "/config/remote_defaults.json";
  return s;
}

HttpRemoteConfig::HttpRemoteConfig(HttpRemoteConfigSettings settings)
    : RemoteConfigClient(std::move(settings), std::make_unique<CurlTransport>()) {}

}  // namespace hh

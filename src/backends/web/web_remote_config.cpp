// The page's requests for the remote configuration: fetch with an AbortController for the time
// limit, the body read as a stream and cut off past the size limit, credentials and referrer
// never sent.

#include "backends/web/web_remote_config.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The answers the browser still owes, by ticket; an answer for a ticket not here is dropped.
std::unordered_map<uint32_t, std::function<void(RemoteConfigReply)>>& owed() {
  static std::unordered_map<uint32_t, std::function<void(RemoteConfigReply)>> map;
  return map;
}

// The browser's fetch, answering on the main thread.
class FetchTransport final : public RemoteConfigTransport {
 public:
  ~FetchTransport() override { cancelAll(); }

  void start(const std::string& url, long timeoutMs, std::size_t maxBytes,
             std::function<void(RemoteConfigReply)> answer) override {
    std::erase_if(running_, [](uint32_t t) { return !owed().count(t); });
    const uint32_t ticket = next_++;
    owed().emplace(ticket, std::move(answer));
    running_.push_back(ticket);
    hh_rc_fetch(ticket, url.c_str(), int(timeoutMs), int(maxBytes));
  }

  // The browser answers each aborted request "cancelled".
  void cancelAll() override {
    for (uint32_t ticket : running_)
      if (owed().count(ticket)) hh_rc_abort(ticket);
    running_.clear();
  }

 private:
  // Tickets go on across transports, so an old request's answer never reaches a new one.
  static inline uint32_t next_ = 1;
  std::vector<uint32_t> running_;
};

}  // namespace

}  // namespace hh

extern "C" EMSCRIPTEN_KEEPALIVE void hh_web_remote_config_done(uint32_t ticket, int ok,
                                                               const char* text) {
  auto& owed = hh::owed();
  auto it = owed.find(ticket);
  if (it == owed.end()) return;
  auto answer = std::move(it->second);
  owed.erase(it);
  answer({ok != 0, text ? std::string(text) : std::string()});
}

namespace hh {

// The script allocates the buffer with _malloc, so it is copied into a string and released here
// with free.
std::string pageRemoteConfigUrl() {
  char* text = hh_rc_page_url();
  std::string url = text ? text : "";
  std::free(text);
  return url;
}

WebRemoteConfig::WebRemoteConfig(WebRemoteConfigSettings settings)
    : RemoteConfigClient(std::move(settings), std::make_unique<FetchTransport>()) {}

}  // namespace hh

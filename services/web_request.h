// One blocking HTTP or HTTPS request; the reply body comes back as bytes, an
// empty buffer being the only sign of failure. Called on the main thread, it
// processes window messages while it waits, so handlers may run meanwhile.
#pragma once
#include <cstddef>
#include <optional>

#include "platform/runtime/types.h"

namespace services {

// `method`: 0 GET, 1 POST, 2 HEAD (any other value is GET). `cookies`, when
// given (even empty), is sent instead of the process's cookie store and merged
// with the reply's cookies into `returnedCookies` when `mergeCookies` is true.
// `headers` are extra header lines separated by "\r\n"; `returnedHeaders`
// receives the reply's raw header text. `postBytes` goes before `postText`.
// `proxy` empty means a direct connection. `replyCap`, when not 0, is the
// largest body the caller reads: a longer reply comes back empty, refused
// before any of it is read (downloads leave it 0 and have the layer's cap).
// A request with a body follows redirects only to its own scheme, host and
// port.
rt::Bytes WebRequest(const rt::Text& url, int method = 0, const rt::Text& postText = {},
                     const std::optional<rt::Text>& cookies = std::nullopt, rt::Text* returnedCookies = nullptr,
                     const rt::Text& headers = {}, rt::Text* returnedHeaders = nullptr, bool noRedirect = false,
                     const rt::Bytes& postBytes = {}, const rt::Text& proxy = {}, bool mergeCookies = true,
                     std::size_t replyCap = 0);

// The chatbot client's entry: WebRequest with the cookie merge always on.
rt::Bytes ChatbotWebRequest(const rt::Text& url, int method = 0, const rt::Text& postText = {},
                            const std::optional<rt::Text>& cookies = std::nullopt,
                            rt::Text* returnedCookies = nullptr, const rt::Text& headers = {},
                            rt::Text* returnedHeaders = nullptr, bool noRedirect = false,
                            const rt::Bytes& postBytes = {}, const rt::Text& proxy = {}, std::size_t replyCap = 0);

}  // namespace services

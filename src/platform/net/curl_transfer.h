#pragma once
// Running one libcurl transfer from the window thread: the easy handle is
// driven step by step through a multi handle, so the caller gets control
// back every few milliseconds (to let window events run, show progress or
// stop) whatever the server does.
#include <QByteArray>

#include <curl/curl.h>

#include <functional>

namespace net {

// curl_global_init, once per process; call before the first curl_easy_init.
void InitialiseCurl();

// The peer's certificate and its name are verified; `caFile` names the
// trusted certificates, empty for the system's store.
void VerifyPeer(CURL *easy, const QByteArray &caFile);

// A transfer during which nothing arrives or leaves for `seconds` ends as a
// failure instead of hanging. No signals are used for the time limits.
void LimitSilence(CURL *easy, long seconds);

// Runs `easy` to its end. Between steps (at most `stepMs` apart)
// `betweenSteps` runs; when it returns false the transfer is given up and
// ends as a failure. Returns the transfer's result: CURLE_OUT_OF_MEMORY
// when it could not start, CURLE_RECV_ERROR when stepping it failed (that
// failure in `stepFailure` when given).
CURLcode RunTransfer(CURL *easy, const std::function<bool()> &betweenSteps,
                     int stepMs = 50, CURLMcode *stepFailure = nullptr);

} // namespace net

/*
 * Sets common options on a libcurl easy handle and runs it through a private multi handle, giving
 * the caller's callback control between steps.
 */
#include "platform/net/curl_transfer.h"

#include <mutex>

namespace net {

void InitialiseCurl()
{
    static std::once_flag once;
    // call_once makes concurrent first calls wait for the single initialisation.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void VerifyPeer(CURL *easy, const QByteArray &caFile)
{
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
}

void LimitSilence(CURL *easy, long seconds)
{
    // A transfer slower than 1 byte per second for `seconds` seconds is aborted.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

CURLcode RunTransfer(CURL *easy, const std::function<bool()> &betweenSteps,
                     int stepMs, CURLMcode *stepFailure)
{
    if (stepFailure)
        *stepFailure = CURLM_OK;
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    // Given up (or ended without a result): a failure, never a success.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running) {
        const CURLMcode step = curl_multi_perform(multi, &running);
        if (step != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            if (stepFailure)
                *stepFailure = step;
            break;
        }
        // The poll waits at most stepMs and only while the transfer runs, so betweenSteps is
        // called at least once per stepMs plus the time of one step.
        if (running)
            curl_multi_poll(multi, nullptr, 0, stepMs, nullptr);
        if (betweenSteps && !betweenSteps())
            break;
    }
    int queued = 0;
    // A transfer that ended reports its own result here, replacing the preset code, even when
    // betweenSteps also asked to stop.
    while (CURLMsg *done = curl_multi_info_read(multi, &queued))
        if (done->msg == CURLMSG_DONE && done->easy_handle == easy)
            code = done->data.result;
    // The easy handle is detached before the multi handle is freed, so the caller can still clean
    // it up or reuse it.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return code;
}

} // namespace net

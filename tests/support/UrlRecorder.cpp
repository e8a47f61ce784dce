/*
 * Registers this object's Open slot as the handler for each scheme in Schemes on construction and
 * unregisters them on destruction; Open appends each URL to FUrls.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

namespace zt {

namespace {
const char *const Schemes[] = {"file", "http", "https"};
}

UrlRecorder::UrlRecorder()
{
    for (const char *scheme : Schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char *scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::Open(const QUrl &Url) { FUrls << Url; }

} // namespace zt

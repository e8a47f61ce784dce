// Records the addresses the program hands to the desktop (QDesktopServices::openUrl) for the
// schemes file, http and https, instead of starting a browser, while it lives.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace zt {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    const QList<QUrl> &Urls() const { return FUrls; }
    void Clear() { FUrls.clear(); }

public slots:
    void Open(const QUrl &Url);

private:
    QList<QUrl> FUrls;
};

} // namespace zt

#pragma once
// Once per run the launcher asks the update host which version is the newest, and tells the
// user when it is newer than this one. The host is a build setting; without one there is no
// check at all. Only https is spoken, with the certificate verified.
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace launcher {

class WebData;

// "major.minor", two decimal numbers and nothing else.
struct PublishedVersion {
  int major = 0;
  int minor = 0;
  static std::optional<PublishedVersion> Parse(const QString& text);
  bool NewerThan(const PublishedVersion& other) const;
};

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  // `host` is "name" or "name:port"; empty or unusable: no check.
  explicit UpdateCheck(QString host, QObject* parent = nullptr);
  ~UpdateCheck() override;

  // The update file's address and the page that Yes opens; empty without a host.
  QUrl FileAddress() const;
  QUrl SiteAddress() const;

  // Starts the fetch; false when there is no host or a check ran already.
  bool Start();
  // The fetcher of a started check, for its bounds.
  WebData* Fetcher() const { return fetcher_.get(); }

 signals:
  // The published version is newer than the built-in one; `version` as published.
  void NewerVersion(const QString& version);

 private:
  void Received(const QString& text);

  QUrl site_;
  std::unique_ptr<WebData> fetcher_;
};

}  // namespace launcher

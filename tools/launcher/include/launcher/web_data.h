#pragma once
// Downloads a list of addresses, on the calling thread or on a worker of its own, and hands
// each page, or the part of it between delimiter texts, to its Data signal; it also collects
// the pictures and links the pages name. A reply is data only with a success status (2xx);
// every download is bounded in size and in time, and TLS certificates are always verified.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QEventLoop;
class QNetworkAccessManager;

namespace launcher {

class WebData : public QObject {
  Q_OBJECT

 public:
  struct Item {
    QString url;
    // The data is the text after `scanFirst`, then after `scanFrom`, up to `scanTo`; without
    // `scanFirst` it is the whole page.
    QString scanFirst, scanFrom, scanTo;
    // Results of the last run.
    QString data;
    QString fullPageCode;
    bool success = false;
    // The file the page is downloaded to; a new temporary file when empty, and after a run the
    // file that was used.
    QString fileName;
    bool autoDelete = true;  // the file goes when it is no longer needed
    bool enable = true;      // the item takes part in a run
    int tag = 0;
  };

  enum class ImageType { All, Gif, Jpg, Png };

  // CollectError's codes besides the HTTP status.
  static constexpr int kNotOpened = -1;  // no connection, or TLS refused
  static constexpr int kTooLarge = -2;   // the reply exceeds MaxBytes
  static constexpr int kTimedOut = -3;   // the reply took longer than TimeoutMs
  static constexpr int kNotStored = -4;  // the local file could not be written

  explicit WebData(QObject* parent = nullptr);
  // Waits for a running worker; its late results are dropped.
  ~WebData() override;

  QString agent = QStringLiteral("WebData");
  // "host:port"; empty: the system's proxy settings.
  QString proxy;
  QString proxyUserId, proxyPassword;
  ImageType imageType = ImageType::All;
  QString hyperLinkType;  // collected links must hold it; empty keeps all
  qint64 maxBytes = 4 << 20;
  int timeoutMs = 30000;

  std::vector<Item>& Items() { return items_; }
  const QStringList& ImageRefs() const { return imageRefs_; }
  const QStringList& Hyperlinks() const { return hyperlinks_; }
  static QString Version() { return QStringLiteral("1.2.3.0"); }

  // Runs every enabled item on the calling thread.
  void CollectData();
  // Runs them on a worker; CollectDone follows on this object's thread. False while a worker
  // runs. Items and settings must not change until CollectDone.
  bool ThreadCollectData();

 signals:
  // Progress, Data and CollectError come from the thread that runs the items.
  void Progress(int item);
  void Data(int item, const QString& data);
  void CollectError(int item, int code);
  void CollectDone();

 private:
  bool Fetch(QNetworkAccessManager& network, int index, const QString& file);
  void ScanPage(const Item& item, const QString& text);

  std::vector<Item> items_;
  QStringList imageRefs_, hyperlinks_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex loopMutex_;
  QEventLoop* loop_ = nullptr;
};

// The data of `item` in a page's text: the text after `scanFirst`, then after `scanFrom`, up to
// `scanTo`; the whole text without `scanFirst`; nothing when a delimiter is not found.
std::optional<QString> CutData(const WebData::Item& item, const QString& text);

// Adds to `imageRefs` and `hyperlinks` the pictures (of `imageType`) and links (that hold
// `hyperLinkType`, or all when it is empty) that the page `pageUrl` with `text` names.
void ScanPageRefs(const QString& pageUrl, const QString& text, WebData::ImageType imageType,
                  const QString& hyperLinkType, QStringList& imageRefs, QStringList& hyperlinks);

// The address a link on `page` leads to. Absolute http and https links stay as they are.
QString AbsoluteUrl(const QString& page, const QString& link);

}  // namespace launcher

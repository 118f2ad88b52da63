#include "launcher/web_data.h"

#include <QAuthenticator>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace launcher {
namespace {

constexpr int kMaxRedirects = 5;
constexpr int kHttpOkFirst = 200, kHttpOkLast = 299;

bool Success(int status) { return status >= kHttpOkFirst && status <= kHttpOkLast; }

qsizetype Find(const QString& text, QStringView needle, qsizetype from = 0) {
  return text.indexOf(needle, from, Qt::CaseInsensitive);
}

// The system's proxy for each request, as the desktop configures it.
class SystemProxies final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    return systemProxyForQuery(query);
  }
};

QString NewTemporaryFile() {
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("WDXXXXXX")));
  file.setAutoRemove(false);
  return file.open() ? file.fileName() : QString();
}

// The text after the first `delimiter`; nothing when it is empty or absent.
std::optional<QString> After(const QString& text, const QString& delimiter) {
  if (delimiter.isEmpty()) return std::nullopt;
  const qsizetype at = text.indexOf(delimiter);
  if (at < 0) return std::nullopt;
  return text.mid(at + delimiter.size());
}

bool ImageWanted(const QString& source, WebData::ImageType type) {
  switch (type) {
    case WebData::ImageType::All:
      return true;
    case WebData::ImageType::Gif:
      return source.contains(QLatin1String(".GIF"), Qt::CaseInsensitive);
    case WebData::ImageType::Jpg:
      return source.contains(QLatin1String(".JPG"), Qt::CaseInsensitive);
    case WebData::ImageType::Png:
      return source.contains(QLatin1String(".PNG"), Qt::CaseInsensitive);
  }
  return false;
}

}  // namespace

std::optional<QString> CutData(const WebData::Item& item, const QString& text) {
  if (item.scanFirst.isEmpty()) return text;
  const auto first = After(text, item.scanFirst);
  if (!first) return std::nullopt;
  const auto from = After(*first, item.scanFrom);
  if (!from || item.scanTo.isEmpty()) return std::nullopt;
  const qsizetype end = from->indexOf(item.scanTo);
  if (end < 0) return std::nullopt;
  return from->left(end);
}

QString AbsoluteUrl(const QString& page, const QString& link) {
  QString host;
  QString rest = page;
  for (const QLatin1String scheme : {QLatin1String("HTTPS://"), QLatin1String("HTTP://")}) {
    if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
      host = scheme;
      rest = rest.mid(scheme.size());
      break;
    }
  }
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('\\')) {
    ++end;
  }
  host += rest.left(end);
  rest = rest.mid(end);
  if (link.startsWith(QLatin1String("HTTP:"), Qt::CaseInsensitive) ||
      link.startsWith(QLatin1String("HTTPS:"), Qt::CaseInsensitive)) {
    return link;
  }
  if (link.startsWith(QLatin1Char('/')) || link.startsWith(QLatin1Char('\\'))) return host + link;
  while (!rest.isEmpty() && !rest.endsWith(QLatin1Char('/')) && !rest.endsWith(QLatin1Char('\\'))) {
    rest.chop(1);
  }
  if (rest.isEmpty()) rest = QStringLiteral("/");
  return host + rest + link;
}

WebData::WebData(QObject* parent) : QObject(parent) {}

WebData::~WebData() {
  stop_ = true;
  {
    std::lock_guard lock(loopMutex_);
    if (loop_ != nullptr) QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
  }
  if (worker_.joinable()) worker_.join();
}

bool WebData::ThreadCollectData() {
  if (worker_.joinable()) return false;
  stop_ = false;
  worker_ = std::thread([this] {
    CollectData();
    // The done event runs on this object's thread; it is dropped when the object went first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (worker_.joinable()) worker_.join();
          emit CollectDone();
        },
        Qt::QueuedConnection);
  });
  return true;
}

void WebData::CollectData() {
  if (items_.empty()) return;
  imageRefs_.clear();
  hyperlinks_.clear();
  QNetworkAccessManager network;
  network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!proxy.isEmpty()) {
    const qsizetype colon = proxy.lastIndexOf(QLatin1Char(':'));
    const QString host = colon > 0 ? proxy.left(colon) : proxy;
    const quint16 port = colon > 0 ? proxy.mid(colon + 1).toUShort() : 8080;
    network.setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, host, port, proxyUserId, proxyPassword));
  } else {
    network.setProxyFactory(new SystemProxies);
  }
  // The credentials go to the proxy that asks for them, never into an address.
  connect(&network, &QNetworkAccessManager::proxyAuthenticationRequired, &network,
          [this](const QNetworkProxy&, QAuthenticator* authenticator) {
            if (proxyUserId.isEmpty()) return;
            authenticator->setUser(proxyUserId);
            authenticator->setPassword(proxyPassword);
          });

  QString lastUrl, currentFile;
  const size_t count = items_.size();
  for (size_t i = 0; i < count && !stop_; ++i) {
    Item& item = items_[i];
    if (!item.enable) continue;
    item.success = false;
    bool ok = true;
    if (item.url != lastUrl) {
      if (!currentFile.isEmpty() && i > 0 && items_[i - 1].autoDelete) QFile::remove(currentFile);
      currentFile = item.fileName.isEmpty() ? NewTemporaryFile() : item.fileName;
      ok = !currentFile.isEmpty() && Fetch(network, static_cast<int>(i), currentFile);
      if (currentFile.isEmpty()) emit CollectError(static_cast<int>(i), kNotStored);
    }
    item.fileName = currentFile;
    lastUrl = ok ? item.url : QString();
    if (!ok || stop_) continue;
    QFile file(currentFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) continue;
    item.data.clear();
    emit Progress(static_cast<int>(i));
    // Bytes are characters one for one.
    const QString text = QString::fromLatin1(file.readAll());
    item.fullPageCode = text;
    if (const auto data = CutData(item, text)) {
      item.data = *data;
      item.success = true;
      emit Data(static_cast<int>(i), item.data);
    }
    ScanPage(item, text);
  }
  if (!currentFile.isEmpty() && items_.back().autoDelete) QFile::remove(currentFile);
}

bool WebData::Fetch(QNetworkAccessManager& network, int index, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    emit CollectError(index, kNotStored);
    return false;
  }
  QNetworkRequest request{QUrl(items_[static_cast<size_t>(index)].url)};
  request.setHeader(QNetworkRequest::UserAgentHeader, agent);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  request.setTransferTimeout(timeoutMs);

  QEventLoop loop;
  QNetworkReply* reply = network.get(request);
  int failure = 0;
  qint64 received = 0;
  const auto status = [reply] {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  };
  connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    if (failure != 0) return;
    // A reply is data only with a success status; an error page is no data.
    if (!Success(status())) {
      failure = status();
      reply->abort();
      return;
    }
    const QByteArray bytes = reply->readAll();
    received += bytes.size();
    if (received > maxBytes) {
      failure = kTooLarge;
      reply->abort();
    } else if (file.write(bytes) != bytes.size()) {
      failure = kNotStored;
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, [&] {
    if (failure == 0) failure = kTimedOut;
    reply->abort();
  });
  deadline.start(timeoutMs);
  {
    std::lock_guard lock(loopMutex_);
    loop_ = &loop;
  }
  if (!stop_ && !reply->isFinished()) loop.exec();
  {
    std::lock_guard lock(loopMutex_);
    loop_ = nullptr;
  }
  if (!reply->isFinished()) reply->abort();
  if (failure == 0) {
    if (reply->error() == QNetworkReply::OperationCanceledError) {
      failure = kTimedOut;
    } else if (reply->error() != QNetworkReply::NoError || !Success(status())) {
      failure = status() != 0 ? status() : kNotOpened;
    }
  }
  delete reply;
  const bool closed = file.flush();
  file.close();
  if (failure == 0 && !closed) failure = kNotStored;
  if (failure != 0 || stop_) {
    // What came of a failed download is no page.
    file.resize(0);
    if (!stop_) emit CollectError(index, failure);
    return false;
  }
  return received > 0;
}

void WebData::ScanPage(const Item& item, const QString& text) {
  ScanPageRefs(item.url, text, imageType, hyperLinkType, imageRefs_, hyperlinks_);
}

// A tag runs from its "<" to the first ">" after it, and its attribute is looked for inside it
// only; the scan goes on after the tag, so that each picture or link of the page is taken once.
void ScanPageRefs(const QString& pageUrl, const QString& text, WebData::ImageType imageType,
                  const QString& hyperLinkType, QStringList& imageRefs, QStringList& hyperlinks) {
  // Pictures: the source of each "<img ... src="...", up to the tag's ">" or the page's end.
  for (qsizetype at = Find(text, u"<IMG"); at >= 0;) {
    const qsizetype closing = text.indexOf(QLatin1Char('>'), at);
    const qsizetype close = closing < 0 ? text.size() : closing;
    qsizetype next = close + 1;
    const qsizetype source =
        QStringView(text).mid(at, close - at).indexOf(u"SRC=\"", 1, Qt::CaseInsensitive);
    if (source >= 0) {
      const qsizetype value = at + source + 5;
      const qsizetype end = text.indexOf(QLatin1Char('"'), value);
      if (end < 0) break;  // no quote ends it, nor any source after it
      const QString url = AbsoluteUrl(pageUrl, text.mid(value, end - value));
      if (ImageWanted(url, imageType)) imageRefs << url;
      next = std::max(next, end + 1);
    }
    at = next < text.size() ? Find(text, u"<IMG", next) : -1;
  }
  // Links: the target of each "<a ... href=", ending at a quote or the tag's end.
  for (qsizetype at = Find(text, u"<A"); at >= 0;) {
    const qsizetype close = text.indexOf(QLatin1Char('>'), at);
    if (close < 0) break;
    const qsizetype href =
        QStringView(text).mid(at, close - at).indexOf(u"HREF=", 1, Qt::CaseInsensitive);
    if (href >= 0) {
      qsizetype target = at + href + 5;
      if (text[target] == QLatin1Char('"')) ++target;
      const qsizetype quote = QStringView(text).mid(target, close - target).indexOf(u'"');
      QString link = text.mid(target, quote < 0 ? close - target : quote);
      if (!link.contains(QLatin1String("://"))) link = AbsoluteUrl(pageUrl, link);
      if (hyperLinkType.isEmpty() || link.contains(hyperLinkType, Qt::CaseInsensitive)) {
        hyperlinks << link;
      }
    }
    at = Find(text, u"<A", close + 1);
  }
}

}  // namespace launcher

#include "launcher/update_check.h"

#include "framework/tool_context.h"
#include "launcher/web_data.h"

namespace launcher {
namespace {

// Published versions are short; more digits than this are no version.
constexpr int kMaxDigits = 9;

std::optional<int> Decimal(QStringView text) {
  if (text.isEmpty() || text.size() > kMaxDigits) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

}  // namespace

std::optional<PublishedVersion> PublishedVersion::Parse(const QString& text) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point < 0) return std::nullopt;
  const auto major = Decimal(QStringView(text).left(point));
  const auto minor = Decimal(QStringView(text).mid(point + 1));
  if (!major || !minor) return std::nullopt;
  return PublishedVersion{*major, *minor};
}

bool PublishedVersion::NewerThan(const PublishedVersion& other) const {
  return major > other.major || (major == other.major && minor > other.minor);
}

UpdateCheck::UpdateCheck(QString host, QObject* parent) : QObject(parent) {
  host = host.trimmed();
  if (host.isEmpty()) return;
  const QUrl site(QStringLiteral("https://") + host + QLatin1Char('/'), QUrl::StrictMode);
  // The setting names a host and nothing else: no user, path, query or fragment.
  if (site.isValid() && !site.host().isEmpty() && site.userInfo().isEmpty() &&
      site.path() == QLatin1String("/") && !site.hasQuery() && !site.hasFragment()) {
    site_ = site;
  }
}

UpdateCheck::~UpdateCheck() = default;

QUrl UpdateCheck::SiteAddress() const { return site_; }

QUrl UpdateCheck::FileAddress() const {
  if (site_.isEmpty()) return {};
  QUrl file = site_;
  file.setPath(QStringLiteral("/update.ver"));
  return file;
}

bool UpdateCheck::Start() {
  if (site_.isEmpty() || fetcher_) return false;
  fetcher_ = std::make_unique<WebData>();
  WebData::Item item;
  item.url = FileAddress().toString();
  fetcher_->Items().push_back(item);
  // Data comes from the fetcher's worker and is queued to this object's thread.
  connect(
      fetcher_.get(), &WebData::Data, this, [this](int, const QString& text) { Received(text); },
      Qt::QueuedConnection);
  return fetcher_->ThreadCollectData();
}

void UpdateCheck::Received(const QString& text) {
  const auto published = PublishedVersion::Parse(text);
  const auto own = PublishedVersion::Parse(QString::fromLatin1(framework::kSuiteVersion));
  if (published && own && published->NewerThan(*own)) emit NewerVersion(text);
}

}  // namespace launcher

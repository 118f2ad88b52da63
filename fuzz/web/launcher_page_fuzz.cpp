// The launcher's reading of a fetched page. Beyond not crashing: the data cut from it is a part
// of it, each picture and link is taken from a tag of its own (so that what the page yields is
// bounded by its text), and every address made from a link on an http or https page is of
// that scheme.
//
// An input: pieces of the page's address, the three delimiters and the page itself; the first
// byte picks the kind of pictures and whether links must hold a text.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "launcher/web_data.h"
#include "pieces.h"

namespace {

QString Latin1(std::span<const uint8_t> bytes) {
  return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
}

bool Web(const QString& url) {
  return url.startsWith(QLatin1String("HTTP:"), Qt::CaseInsensitive) ||
         url.startsWith(QLatin1String("HTTPS:"), Qt::CaseInsensitive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using launcher::WebData;
  fuzz::Choices choices(std::span(data, size));
  const uint8_t flags = choices.Byte();
  const auto pieces = fuzz::SplitPieces(choices.Rest(), 5);
  WebData::Item item;
  item.url = QStringLiteral("https://example.org/dir/page.html");
  if (pieces.size() == 5) {
    item.url = Latin1(pieces[0]);
    item.scanFirst = Latin1(pieces[1]);
    item.scanFrom = Latin1(pieces[2]);
    item.scanTo = Latin1(pieces[3]);
  }
  const QString text = Latin1(pieces.back());

  if (const auto cut = launcher::CutData(item, text)) {
    FUZZ_CHECK(item.scanFirst.isEmpty() ? *cut == text : text.contains(*cut));
    FUZZ_CHECK(item.scanFirst.isEmpty() || (!item.scanTo.isEmpty() && text.contains(item.scanTo)));
  }

  const auto imageType = static_cast<WebData::ImageType>(flags & 3);
  const QString linkType = flags & 4 ? QStringLiteral("html") : QString();
  QStringList images, links;
  launcher::ScanPageRefs(item.url, text, imageType, linkType, images, links);
  FUZZ_CHECK(images.size() <= text.count(QLatin1String("<IMG"), Qt::CaseInsensitive));
  FUZZ_CHECK(links.size() <= text.count(QLatin1String("<A"), Qt::CaseInsensitive));
  // An address is the page's own (at most all of it and a "/") and a part of the page's text,
  // no part taken twice for pictures, nor for links (the two scans are apart: a picture's
  // source may hold a link's tag).
  const bool webPage = item.url.startsWith(QLatin1String("HTTP://"), Qt::CaseInsensitive) ||
                       item.url.startsWith(QLatin1String("HTTPS://"), Qt::CaseInsensitive);
  for (const QStringList* refs : {&images, &links}) {
    qsizetype taken = 0;
    for (const QString& ref : *refs) {
      taken += std::max<qsizetype>(0, ref.size() - item.url.size() - 1);
      FUZZ_CHECK(!webPage || Web(ref) || ref.contains(QLatin1String("://")));
      if (refs == &images) FUZZ_CHECK(!webPage || Web(ref));
      if (!linkType.isEmpty() && refs == &links)
        FUZZ_CHECK(ref.contains(linkType, Qt::CaseInsensitive));
    }
    FUZZ_CHECK(taken <= text.size());
  }
  for (const QString& image : images) {
    FUZZ_CHECK(image.size() <= item.url.size() + 1 + text.size());
  }
  return 0;
}

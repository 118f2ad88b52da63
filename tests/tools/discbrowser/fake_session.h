#pragma once
// Sessions for the browser's tests that need no disc.
#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

#include "discbrowser/disc_tree.h"

namespace discbrowser {

// A session as the engine would list it: folder path -> its entries; a folder missing from
// the map cannot be read.
struct FakeSession {
  struct Item {
    QString name;
    int64_t size;  // -1: a folder
    int address = 0;
    QDateTime modified = {};
    bool unreadable = false;  // the engine read the entry only in part
  };
  std::map<QString, std::vector<Item>> folders;
  std::vector<QString> listed = {};

  DiscTree Read() {
    return DiscTree::Read(
        [this](const QString& path, std::vector<framework::sdk::TFileEntry>& entries) {
          listed.push_back(path);
          const auto it = folders.find(path);
          if (it == folders.end()) return false;
          for (const Item& item : it->second) {
            framework::sdk::TFileEntry entry;
            entry.FileName = item.name;
            entry.FileSize = item.size < 0 ? 0 : item.size;
            entry.Address = item.address;
            entry.DateTime = item.modified;
            entry.Unreadable = item.unreadable;
            if (item.size < 0) entry.Attrib.Include(framework::sdk::TFileAttribute::ftDirectory);
            entries.push_back(entry);
          }
          return true;
        });
  }
};

// \lib\src and \src: two folders of the same name; \SRC differs only in case.
inline FakeSession SampleSession() {
  return {{
      {QStringLiteral("\\"),
       {{QStringLiteral("lib"), -1, 20},
        {QStringLiteral("src"), -1, 30},
        {QStringLiteral("SRC"), -1, 40},
        {QStringLiteral("b.txt"), 1000}}},
      {QStringLiteral("\\lib"),
       {{QStringLiteral("src"), -1, 21},
        {QStringLiteral("z.bin"), 2000},
        {QStringLiteral("a.bin"), 3000}}},
      {QStringLiteral("\\lib\\src"), {{QStringLiteral("deep.c"), 500}}},
      {QStringLiteral("\\src"), {{QStringLiteral("top.c"), 7}}},
      {QStringLiteral("\\SRC"), {}},
  }};
}

}  // namespace discbrowser

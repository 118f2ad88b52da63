#include "framework/desktop.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace framework {
namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kLogin1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kUDisks = QStringLiteral("org.freedesktop.UDisks2");

class SessionDesktop final : public Desktop {
 public:
  explicit SessionDesktop(QString application) : application_(std::move(application)) {}

  // logind holds the inhibition for as long as the descriptor it hands out stays open.
  bool KeepAwake(bool on) override {
    if (!on) {
      inhibitor_.reset();
      return true;
    }
    if (inhibitor_) return true;
    QDBusInterface manager(kLogin1, kLogin1Path, kLogin1Manager, QDBusConnection::systemBus());
    const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(
        QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QStringLiteral("Quillmere"),
        QStringLiteral("A disc job is running"), QStringLiteral("block"));
    if (!reply.isValid()) return false;
    inhibitor_ = reply.value();
    return true;
  }

  bool Shutdown() override {
    QDBusInterface manager(kLogin1, kLogin1Path, kLogin1Manager, QDBusConnection::systemBus());
    const QDBusMessage reply = manager.call(QStringLiteral("PowerOff"), false);
    return reply.type() == QDBusMessage::ReplyMessage;
  }

  // The desktop's opener gets the path as one argument: no shell ever reads it.
  bool OpenFile(const QString& path) override {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    return QProcess::startDetached(opener, {QUrl::fromLocalFile(path).toString()});
  }

  bool OpenUrl(const QUrl& url) override {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isValid()) return false;
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
  }

  // The launcher entry protocol that docks and task bars of several desktops follow.
  void SetTaskbarProgress(TaskbarStyle style, int percent) override {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/quillmere/") + application_.section(QLatin1Char('-'), -1),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties[QStringLiteral("progress-visible")] =
        style != TaskbarStyle::None && style != TaskbarStyle::Indeterminate;
    properties[QStringLiteral("progress")] = std::clamp(percent, 0, 100) / 100.0;
    properties[QStringLiteral("urgent")] = style == TaskbarStyle::Error;
    signal << QStringLiteral("application://%1.desktop").arg(application_) << properties;
    QDBusConnection::sessionBus().send(signal);
  }

  void PlaySound(Sound sound) override {
    const QString player = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
    if (player.isEmpty()) return;
    const QString id =
        sound == Sound::Success ? QStringLiteral("complete") : QStringLiteral("dialog-error");
    QProcess::startDetached(player, {QStringLiteral("-i"), id});
  }

  // The disk manager knows the block device by its path and unmounts its file system.
  bool Dismount(const QString& device) override {
    QDBusInterface manager(kUDisks, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"),
                           QDBusConnection::systemBus());
    QVariantMap spec;
    spec[QStringLiteral("path")] = device;
    const QDBusReply<QList<QDBusObjectPath>> found =
        manager.call(QStringLiteral("ResolveDevice"), spec, QVariantMap());
    if (!found.isValid()) return false;
    bool all = true;
    for (const QDBusObjectPath& object : found.value()) {
      QDBusInterface filesystem(kUDisks, object.path(),
                                QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                                QDBusConnection::systemBus());
      const QDBusMessage reply = filesystem.call(QStringLiteral("Unmount"), QVariantMap());
      // A disc the system never mounted is what we want already.
      all = all && (reply.type() == QDBusMessage::ReplyMessage ||
                    reply.errorName().endsWith(QStringLiteral("NotMounted")));
    }
    return all;
  }

 private:
  QString application_;
  std::optional<QDBusUnixFileDescriptor> inhibitor_;
};

const char* StyleName(TaskbarStyle style) {
  switch (style) {
    case TaskbarStyle::None:
      return "none";
    case TaskbarStyle::Indeterminate:
      return "indeterminate";
    case TaskbarStyle::Normal:
      return "normal";
    case TaskbarStyle::Error:
      return "error";
    case TaskbarStyle::Paused:
      return "paused";
  }
  return "?";
}

}  // namespace

std::unique_ptr<Desktop> MakeSessionDesktop(const QString& application) {
  return std::make_unique<SessionDesktop>(application);
}

bool RecordingDesktop::KeepAwake(bool on) {
  awake_ = on;
  calls_ << QStringLiteral("KeepAwake %1").arg(on ? 1 : 0);
  return true;
}

bool RecordingDesktop::Shutdown() {
  calls_ << QStringLiteral("Shutdown");
  return true;
}

bool RecordingDesktop::OpenFile(const QString& path) {
  calls_ << QStringLiteral("OpenFile ") + path;
  return opensFiles_;
}

bool RecordingDesktop::OpenUrl(const QUrl& url) {
  calls_ << QStringLiteral("OpenUrl ") + url.toString();
  return true;
}

void RecordingDesktop::SetTaskbarProgress(TaskbarStyle style, int percent) {
  calls_ << QStringLiteral("Taskbar %1 %2").arg(QLatin1String(StyleName(style))).arg(percent);
}

void RecordingDesktop::PlaySound(Sound sound) {
  calls_ << (sound == Sound::Success ? QStringLiteral("Sound success")
                                     : QStringLiteral("Sound failure"));
}

bool RecordingDesktop::Dismount(const QString& device) {
  calls_ << QStringLiteral("Dismount ") + device;
  return true;
}

}  // namespace framework

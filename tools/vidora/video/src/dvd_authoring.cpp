// dvdauthor, run twice: the title set from the description, then the table of contents.
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "vidora/dvd_steps.h"

namespace vidora {
namespace {

using framework::LogKind;

const QString kProgram = QStringLiteral("dvdauthor");

// The program by its absolute path, in the absolute folders of PATH only: an empty or relative
// entry would let a program of that name in the current folder stand in for it.
QString FindProgram() {
  QStringList folders;
  for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'))) {
    if (QDir::isAbsolutePath(folder)) folders << folder;
  }
  return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(kProgram, folders);
}

}  // namespace

DvdAuthoring::DvdAuthoring(QObject* parent) : QObject(parent) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  connect(&process_, &QProcess::readyRead, this, &DvdAuthoring::Read);
  connect(&process_, &QProcess::finished, this, &DvdAuthoring::Exited);
  connect(&process_, &QProcess::errorOccurred, this, &DvdAuthoring::Failed);
}

DvdAuthoring::~DvdAuthoring() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.disconnect(this);
  process_.kill();
  process_.waitForFinished();
}

void DvdAuthoring::Start(const QString& folder, const QStringList& outputs, bool pal) {
  folder_ = QDir::cleanPath(folder) + QLatin1Char('/');
  cancelled_ = false;
  const QString xml = folder_ + QStringLiteral("dvd.xml");
  QString reason;
  step_ = Step::TitleSet;
  if (!WriteDvdAuthorXml(xml, folder_, outputs, &reason)) return End(false, reason);
  program_ = FindProgram();
  if (program_.isEmpty()) return End(false, kProgram + QStringLiteral(" was not found on PATH"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without it the table of contents cannot be written: it names the standard of the menus.
  environment.insert(QStringLiteral("VIDEO_FORMAT"),
                     pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
  process_.setProcessEnvironment(environment);
  process_.setWorkingDirectory(folder_);
  Run({QStringLiteral("-x"), xml});
}

void DvdAuthoring::Run(const QStringList& arguments) {
  pending_.clear();
  lastLine_.clear();
  process_.start(program_, arguments, QIODevice::ReadOnly);
}

void DvdAuthoring::Cancel() {
  if (step_ == Step::Idle) return;
  cancelled_ = true;
  process_.kill();
}

void DvdAuthoring::Read() {
  pending_ += process_.readAll();
  // dvdauthor rewrites its progress line with carriage returns: a line keeps its last form.
  for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 1);
    const QList<QByteArray> forms = line.split('\r');
    QString text;
    for (auto form = forms.rbegin(); form != forms.rend() && text.isEmpty(); ++form)
      text = QString::fromUtf8(*form).trimmed();
    if (text.isEmpty()) continue;
    lastLine_ = text;
    emit Line(text, LogKind::Information);
  }
}

void DvdAuthoring::Failed(QProcess::ProcessError error) {
  // A process that ran ends through Exited; only one that never started ends here.
  if (error != QProcess::FailedToStart) return;
  End(false, cancelled_
                 ? QStringLiteral("cancelled")
                 : program_ + QStringLiteral(" could not be started: ") + process_.errorString());
}

void DvdAuthoring::Exited(int code, QProcess::ExitStatus status) {
  if (step_ == Step::Idle) return;
  if (!pending_.isEmpty()) {
    pending_ += '\n';
    Read();
  }
  if (cancelled_) return End(false, QStringLiteral("cancelled"));
  if (status != QProcess::NormalExit || code != 0) {
    QString reason = status != QProcess::NormalExit
                         ? kProgram + QStringLiteral(" ended abnormally")
                         : kProgram + QStringLiteral(" failed with exit code %1").arg(code);
    if (!lastLine_.isEmpty()) reason += QStringLiteral(": ") + lastLine_;
    return End(false, reason);
  }
  if (step_ == Step::TitleSet) {
    step_ = Step::Contents;
    Run({QStringLiteral("-o"), folder_, QStringLiteral("-T")});
    return;
  }
  if (!QFileInfo(folder_ + QStringLiteral("VIDEO_TS/VIDEO_TS.IFO")).isFile())
    return End(false, kProgram + QStringLiteral(" wrote no VIDEO_TS/VIDEO_TS.IFO"));
  End(true, {});
}

void DvdAuthoring::End(bool ok, const QString& reason) {
  step_ = Step::Idle;
  emit Finished(ok, reason);
}

}  // namespace vidora

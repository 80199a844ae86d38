// The modal open-file dialog.

#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

#include "gui/gui.h"

namespace gui {
namespace {

struct NameFilter {
  QString label;
  QStringList patterns;
};

// "label|pattern|label|pattern": patterns are separated by ';' and match regardless of
// letter case; "*.*" means every file, also one without a dot in its name.
std::vector<NameFilter> ParseFilters(const QString& text) {
  std::vector<NameFilter> filters;
  const QStringList parts = text.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      if (!trimmed.isEmpty()) patterns << (trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // The dialog shows its filters with runs of white space collapsed; match them that way.
    filters.push_back({parts[i].simplified(), patterns});
  }
  return filters;
}

bool IsUsableFileName(const QString& name) {
  for (QChar c : name) {
    if (c.unicode() < 0x20 || QStringView(u"\"\\/:*?<>|").contains(c)) return false;
  }
  return true;
}

struct StartPoint {
  QString folder;  // absolute
  QString name;    // may be empty
};

// Splits "folder\name" at its last backslash or slash; the folder is taken relative to the
// current directory and falls back to it when it does not exist.
StartPoint SplitDefaultFile(const QString& defaultFile) {
  QString path = defaultFile;
  path.replace(u'\\', u'/');
  const qsizetype slash = path.lastIndexOf(u'/');
  QString folder = slash < 0 ? QString() : path.left(slash);
  if (slash == 0) folder = QStringLiteral("/");
  const QString name = path.mid(slash + 1);

  StartPoint start;
  start.folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  if (!QFileInfo(start.folder).isDir()) start.folder = QDir::currentPath();
  if (IsUsableFileName(name)) start.name = name;
  return start;
}

// Any file name may be chosen, also one that does not exist yet, but only in a folder
// that exists.
class OpenDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.first());
      if (!chosen.isDir() && !chosen.absoluteDir().exists()) return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

QString OpenFileDialog(const QString& title, const QString& defaultFile, const QString& filters,
                       int position) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  const QString workingDirectory = QDir::currentPath();
  const StartPoint start = SplitDefaultFile(defaultFile);
  const std::vector<NameFilter> nameFilters = ParseFilters(filters);

  OpenDialog dialog(WindowWidget(0));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Browsing must not rename or delete anything.
  dialog.setOption(QFileDialog::ReadOnly);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle(title);
  dialog.setDirectory(start.folder);

  // The labels are shown as given; the patterns are applied to the dialog's file model
  // directly, case-insensitively, whatever the labels say.
  QFileSystemModel* model = dialog.findChild<QFileSystemModel*>();
  const auto usePatterns = [&](const QString& label) {
    if (!model) return;
    for (const NameFilter& filter : nameFilters) {
      if (filter.label != label) continue;
      model->setFilter(model->filter() & ~QDir::CaseSensitive);
      model->setNameFilters(filter.patterns);
      return;
    }
  };
  if (!nameFilters.empty()) {
    QStringList labels;
    for (const NameFilter& filter : nameFilters) labels << filter.label;
    dialog.setNameFilters(labels);
    const std::size_t selected =
        position >= 0 && std::size_t(position) < nameFilters.size() ? std::size_t(position) : 0;
    dialog.selectNameFilter(nameFilters[selected].label);
    usePatterns(nameFilters[selected].label);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, usePatterns);
  }
  if (!start.name.isEmpty()) dialog.selectFile(start.name);

  QString chosen;
  if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles().value(0);
  QDir::setCurrent(workingDirectory);
  return chosen;
}

}  // namespace gui

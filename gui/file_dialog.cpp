// The modal open-file dialog.

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include "gui/gui.h"
#include "gui/look.h"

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

// The file model's columns.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// Qt's file model writes sizes and dates in the environment's locale; the dialog is German
// whatever that is, like the rest of the program.
class GermanColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == kSizeColumn && !files->isDir(source))
      return QLocale().formattedDataSize(files->size(source));
    if (index.column() == kDateColumn)
      return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

// The widest texts of a typical listing, per column: sizes up to gigabytes, the types of
// pictures and folders, a date with wide digits.
QStringList TypicalTexts(int column) {
  const QLocale german;  // the default locale, German from the start
  QStringList texts;
  if (column == kSizeColumn) {
    for (qint64 bytes : {qint64(999), qint64(1023) << 10, qint64(1023) << 20, qint64(999) << 30})
      texts << german.formattedDataSize(bytes);
  } else if (column == kTypeColumn) {
    const QMimeDatabase mimes;
    for (const char* name :
         {"image/bmp", "image/png", "image/jpeg", "image/tiff", "inode/directory"})
      texts << mimes.mimeTypeForName(QString::fromLatin1(name)).comment();
  } else if (column == kDateColumn) {
    texts << german.toString(QDateTime(QDate(2008, 12, 28), QTime(20, 58)), QLocale::ShortFormat);
  }
  return texts;
}

// Whether the folder at an absolute path exists, also where the path is longer than the
// system takes at once: then each folder is opened from the one before it.
bool FolderExists(const QString& folder) {
  const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
  if (path.size() < PATH_MAX) return QFileInfo(folder).isDir();
  int opened = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (const QByteArray& name : path.split('/')) {
    if (name.isEmpty() || opened < 0) continue;
    const int next = ::openat(opened, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(opened);
    opened = next;
  }
  if (opened < 0) return false;
  ::close(opened);
  return true;
}

// Any file name may be chosen, also one that does not exist yet, but only in a folder
// that exists; its path may be of any length.
class OpenDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.first());
      if (!chosen.isDir() && !FolderExists(chosen.absolutePath())) return;
    }
    QFileDialog::accept();
  }

 protected:
  // Opens wide enough for the detail view to show the headers and the typical texts of the
  // size, type and date columns whole, beside a name column of a useful width.
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || sized_) return;
    sized_ = true;
    QHeaderView* header = view->header();
    const QFontMetrics viewMetrics(view->font());
    const QFontMetrics headerMetrics(header->font());
    // The view's and the header's own room around a text: margins, and the sort arrow.
    const int cellRoom =
        4 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
    const int headerRoom =
        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
        header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 8;
    int needed = 0;
    for (int column = 0; column < header->count(); ++column) {
      int width = header->sectionSize(column);
      const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
      width = std::max(width, headerMetrics.horizontalAdvance(title) + headerRoom);
      for (const QString& text : TypicalTexts(column))
        width = std::max(width, viewMetrics.horizontalAdvance(text) + cellRoom);
      if (column == 0) width = std::max(width, kNameWidth);
      header->resizeSection(column, width);
      if (!header->isSectionHidden(column)) needed += width;
    }
    const int missing =
        needed + view->verticalScrollBar()->sizeHint().width() - view->viewport()->width();
    if (missing > 0) resize(width() + missing, height());
  }

 private:
  static constexpr int kNameWidth = 200;
  bool sized_ = false;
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
  dialog.setFont(detail::ControlsFont(WindowWidget(0)));
  dialog.setProxyModel(new GermanColumns(&dialog));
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

#pragma once
// The soak's input: texts a user types or pastes, picture files good and damaged, the
// answers to the load command's dialogs, and the changes another program makes to a file.
// Every choice is drawn from one Random, in a fixed order, so that a seed replays a run.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "tests/app/soak/file_race.h"
#include "tests/app/soak/model.h"
#include "tests/app/soak/random.h"

namespace soak {

// How the load command's file dialog and gadget prompt are answered.
struct LoadPlan {
  QString path;  // empty: cancel the dialog
  bool accepted = false;
  std::optional<QString> prompt;  // nothing: Escape
  bool clickOk = false;
  bool pasted = false;  // the prompt's text is pasted over the field's, not typed
  std::string what;
};

class Generator {
 public:
  // Files go below `root`, pictures into its `images/` folder. A generated file that does not
  // decode as written is reported to `violation`.
  Generator(Random& random, References& references, QString root,
            std::function<void(const std::string&)> violation)
      : random_(random),
        references_(references),
        root_(std::move(root)),
        violation_(std::move(violation)) {}

  // Texts for the area ID field and the gadget prompt: empty, Unicode, commas, quotes and
  // parentheses, and random mixtures of them.
  QString RandomText();
  QChar RandomChar();
  // A text of one to three lines, as copied from somewhere else.
  QString TextWithBreaks();
  // What a one-line field keeps of a pasted text.
  static QString FirstLine(QString text);

  // A new good picture: generated in one of the formats, or a fixture; `what` gets its
  // description.
  QByteArray GoodPicture(std::string& what, std::optional<QSize> size = std::nullopt);
  QByteArray DamagedPicture(std::string& what);

  // The answers for one load, with the file it chooses written; `currentPath` is the file
  // shown now.
  LoadPlan MakeLoadPlan(const QString& currentPath);
  // Another program changing a file that holds `before`, whose picture is `shown`.
  FileRace PlanFileRace(const QByteArray& before, const Reference& shown);

 private:
  QImage RandomImage(QSize size);
  QSize RandomSize();
  QString ImagePath(const QString& name) const;
  // A file name in the images folder; a few names, reused, some with odd characters.
  QString PoolName();
  // Writes `bytes` under a pool name, in place or by rename; gives the path.
  QString WriteToPool(const QByteArray& bytes);
  QByteArray FixtureBytes(const char* name);
  // A file written from `image` in a lossless format decodes to exactly its pixels.
  void CheckDecodes(const QByteArray& bytes, const QImage& image);

  Random& random_;
  References& references_;
  QString root_;
  std::function<void(const std::string&)> violation_;
};

}  // namespace soak

// Qt's own texts in the program's language, on the offscreen platform: the
// open-file dialog and a message box before and after the translations load.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/runtime/app.h"
#include "tests/support/gui_app.h"

namespace {

// The texts of the dialog's push buttons, without their "&" shortcuts.
QStringList ButtonTexts(const QWidget& dialog) {
  QStringList texts;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (!button->text().isEmpty()) texts << QString(button->text()).remove('&');
  return texts;
}

bool Shows(const QStringList& texts, const char8_t* text) {
  const QString wanted = QString::fromUtf8(reinterpret_cast<const char*>(text));
  for (const QString& t : texts)
    if (t.contains(wanted)) return true;
  return false;
}

// The open-file dialog as the skin window opens it: Qt's own, not a native one.
QStringList FileDialogButtons() {
  QFileDialog dialog(nullptr, QString::fromUtf8(reinterpret_cast<const char*>(u8"选择皮肤")));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.show();
  QApplication::processEvents();
  return ButtonTexts(dialog);
}

QStringList MessageBoxButtons() {
  QMessageBox box(QMessageBox::NoIcon, "", "", QMessageBox::Ok | QMessageBox::Cancel);
  box.show();
  QApplication::processEvents();
  return ButtonTexts(box);
}

TEST(QtTranslations, StandardDialogsSpeakChineseOnceLoaded) {
  test_support::EnsureGuiApplication();
  // Without them Qt speaks English: the check below means something.
  EXPECT_TRUE(Shows(FileDialogButtons(), u8"Open")) << FileDialogButtons().join('|').toStdString();
  rt::InstallQtTranslations();
  const QStringList dialog = FileDialogButtons();
  EXPECT_TRUE(Shows(dialog, u8"打开")) << dialog.join('|').toStdString();
  EXPECT_TRUE(Shows(dialog, u8"取消")) << dialog.join('|').toStdString();
  EXPECT_FALSE(Shows(dialog, u8"Cancel")) << dialog.join('|').toStdString();
  const QStringList box = MessageBoxButtons();
  EXPECT_TRUE(Shows(box, u8"确定")) << box.join('|').toStdString();
  EXPECT_TRUE(Shows(box, u8"取消")) << box.join('|').toStdString();
}

}  // namespace

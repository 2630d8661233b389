#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Sketchloom"));
  window.resize(1100, 680);
  window.show();
  return app.exec();
}

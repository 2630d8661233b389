#include "views/WindowStyle.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "views/PreviewDrawing.h"

namespace sketchloom {
namespace {

// A third of the way from the window to its text: a line on the window, on
// the inspector's lighter cards, around a field's darker fill and on a menu.
// A disabled control's edge, taken from the dimmer disabled text, recedes.
QColor edgeColor(const QPalette& palette) {
  return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.32);
}

// A menu is a surface above the window and above the menu it opens from.
QColor menuFill(const QPalette& palette) {
  return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.08);
}

QColor menuSeparatorColor(const QPalette& palette) {
  return mixed(menuFill(palette), palette.color(QPalette::WindowText), 0.16);
}

// The keyboard's focus shows as Fusion's accent-coloured edge, left as it is.
bool showsKeyboardFocus(const QStyleOption& option) {
  return option.state.testFlag(QStyle::State_HasFocus) &&
         option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

// Draws a 1-pixel edge through the outermost pixels of `rect`, over the one
// Fusion drew there.
void drawEdge(QPainter& painter, const QRect& rect, qreal radius, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(color, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.restore();
}

class WindowStyle : public QProxyStyle {
 public:
  WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (!isDark(option->palette)) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const QPalette& palette = option->palette;
    switch (element) {
      case PE_PanelMenu:
      case PE_FrameMenu: {
        const QBrush fill(menuFill(palette));
        qDrawPlainRect(painter, option->rect, edgeColor(palette), 1,
                       element == PE_PanelMenu ? &fill : nullptr);
        return;
      }
      case PE_PanelTipLabel: {
        const QBrush fill = palette.toolTipBase();
        qDrawPlainRect(painter, option->rect,
                       mixed(fill.color(), palette.color(QPalette::ToolTipText), 0.3), 1, &fill);
        return;
      }
      default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    switch (element) {
      case PE_IndicatorCheckBox:
        if (!showsKeyboardFocus(*option)) drawEdge(*painter, option->rect, 0, edgeColor(palette));
        break;
      case PE_IndicatorRadioButton:
        if (!showsKeyboardFocus(*option)) drawRadioEdge(*painter, option->rect, edgeColor(palette));
        break;
      case PE_FrameLineEdit:
        if (!option->state.testFlag(State_HasFocus))
          drawEdge(*painter, option->rect, 2, edgeColor(palette));
        break;
      case PE_Frame:
        // A combo box's list draws its frame as a menu's.
        if (widget == nullptr || !widget->inherits("QComboBoxPrivateContainer"))
          drawEdge(*painter, option->rect, 0, edgeColor(palette));
        break;
      default:
        break;
    }
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item != nullptr && isDark(option->palette) &&
        item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty()) {
      // Fusion's separator is a faint black line, lost on a dark menu.
      const qreal margin = 5 * option->fontMetrics.fontDpi() / 96;
      const qreal y = item->rect.center().y() + 0.5;
      painter->save();
      painter->setPen(menuSeparatorColor(option->palette));
      painter->drawLine(QPointF(item->rect.left() + margin, y),
                        QPointF(item->rect.right() - margin, y));
      painter->restore();
    }
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* scrollBar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_ScrollBar && scrollBar != nullptr && isDark(option->palette) &&
        scrollBar->subControls.testFlag(SC_ScrollBarSlider) &&
        !styleHint(SH_ScrollBar_Transient, option, widget)) {
      // Fusion's handle is barely lighter than its groove on a dark window.
      QStyleOptionSlider withoutHandle = *scrollBar;
      withoutHandle.subControls &= ~SC_ScrollBarSlider;
      QProxyStyle::drawComplexControl(control, &withoutHandle, painter, widget);
      drawScrollBarHandle(*painter, *scrollBar,
                          subControlRect(control, scrollBar, SC_ScrollBarSlider, widget));
      return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (control == CC_SpinBox && spinBox != nullptr && spinBox->frame && isDark(option->palette) &&
        !option->state.testFlag(State_HasFocus))
      drawEdge(*painter, option->rect.adjusted(0, 1, 0, -1), 2, edgeColor(option->palette));
  }

 private:
  // Lighter than the groove, and lighter again under the pointer and while
  // dragged, in Fusion's dark outline.
  static void drawScrollBarHandle(QPainter& painter, const QStyleOptionSlider& option,
                                  const QRect& handle) {
    if (handle.isEmpty()) return;
    const bool onHandle = option.activeSubControls.testFlag(SC_ScrollBarSlider);
    const qreal lift = onHandle && option.state.testFlag(State_Sunken)      ? 0.4
                       : onHandle && option.state.testFlag(State_MouseOver) ? 0.32
                                                                            : 0.24;
    const QColor window = option.palette.color(QPalette::Window);
    painter.fillRect(handle, mixed(window, option.palette.color(QPalette::WindowText), lift));
    drawEdge(painter, handle, 0, window.darker(140));
  }

  // Fusion's circle: centred a pixel right of and below the middle of the
  // indicator, a pixel inside it.
  static void drawRadioEdge(QPainter& painter, const QRect& rect, const QColor& color) {
    const QPointF centre = rect.center() + QPoint(1, 1);
    const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
  }
};

}  // namespace

QStyle* createWindowStyle() { return new WindowStyle; }

}  // namespace sketchloom

/*
 * Puts a SearchGrid on screen as a modal window and keeps the two in step. The controls are built
 * once; after that, the list's column widths and the row of search boxes are rebuilt each time the
 * grid says its rows changed. The boxes sit on a strip (picFields), one over each column, seen
 * through a clipping widget (clip_), and HScroll1 slides the strip sideways in twips. Clicks,
 * typing and keys go to the grid's handlers, and the grid answers with signals for selection, box
 * text, focus and closing. llenando_ marks the moments when the window changes its own controls,
 * so that their signals are not sent back to the grid.
 */
#include "lookup/ui/lib_frmcons3.h"

#include "lookup/search_grid.h"
#include "lookup/ui/search_grid_model.h"
#include "lookup/ui/twips.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/screenfit.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <climits>

// Controls are created, placed and wired in that order, and only then filled by llenaLista, whose
// boxes and column widths need them in place.
Lib_FrmCons3::Lib_FrmCons3(SearchGrid& grid, QWidget* parent)
    : QDialog(parent), grid_(grid), modelo_(new SearchGridModel(grid, this)) {
    creaControles();
    colocaControles();
    conectaControles();

    llenaLista();
    // Box texts are copied from the grid under signal blockers, so CmbSearch_Change is not called
    // for text the grid already holds.
    for (int i = 0; i < cajas_.size(); ++i) {
        const QSignalBlocker bloqueo(cajas_[i]);
        cajas_[i]->setEditText(grid_.cajas()[i]);
    }
}

void Lib_FrmCons3::creaControles() {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(grid_.Caption);

    // clip_ is the window the strip is seen through; the strip can be wider than it and carries
    // both the search boxes and the list.
    clip_ = new QWidget(this);
    picFields = new QWidget(clip_);
    picFields->setObjectName(QStringLiteral("picFields"));
    lblFieldName = new QLabel(picFields);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    lblFieldName->hide();
    ListView1 = new QTreeView(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(modelo_);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    QFont bold = ListView1->font();
    bold.setBold(true);
    bold.setPointSize(10);
    ListView1->setFont(bold);
    // The filter lets eventFilter route the list's keys before the tree view acts on them.
    ListView1->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setSingleStep(300);  // twips: a few letters a key press
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // With auto-default off, Enter does not press a button just because it has or had the focus.
    auto boton = [this](const char* nombre, const QString& texto) {
        auto* b = new QPushButton(texto, Frame1);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        return b;
    };
    CmdAceptar = boton("CmdAceptar", QStringLiteral("&Aceptar"));
    CmdCancelar = boton("CmdCancelar", QStringLiteral("&Cancelar"));
    CmdNueva = boton("CmdNueva", QStringLiteral("&Nueva Busqueda"));
    CmdNuevo = boton("CmdNuevo", QStringLiteral("N&uevo"));
    CmdTodos = boton("CmdTodos", QStringLiteral("&Marcar"));
    CmdNueva->setVisible(grid_.NuevaVisible);
}

void Lib_FrmCons3::colocaControles() {
    // Starting size in twips: 7260 wide, 5115 high.
    resize(twips::aPixeles(7260), twips::aPixeles(5115));
    // One row of buttons; two, one over the other, on a screen too narrow for the one.
    botones_ = new QBoxLayout(QBoxLayout::LeftToRight, Frame1);
    botones_->setContentsMargins(twips::aPixeles(100), 6, twips::aPixeles(150), 6);
    auto* eleccion = new QHBoxLayout;
    eleccion->addWidget(CmdAceptar);
    eleccion->addWidget(CmdTodos);
    eleccion->addStretch();
    eleccion->addWidget(CmdCancelar);
    auto* altas = new QHBoxLayout;
    altas->addStretch();
    altas->addWidget(CmdNuevo);
    altas->addWidget(CmdNueva);
    botones_->addLayout(eleccion, 1);
    botones_->addLayout(altas, 1);
    // Measures the one-row width with the halves side by side and keeps it in anchoUnaFila_, then
    // switches to two rows, whose width becomes the window's minimum. ponBotones(INT_MAX) finds
    // the layout already LeftToRight and changes nothing; ponBotones(0) turns it to TopToBottom
    // once anchoUnaFila_ is above 0.
    ponBotones(INT_MAX);
    anchoUnaFila_ = Frame1->sizeHint().width();
    ponBotones(0);
    setMinimumWidth(Frame1->sizeHint().width());
    ui::keepWithinScreen(*this);
}

void Lib_FrmCons3::conectaControles() {
    // Each button only informs the grid; nothing here closes the window, which waits for the
    // grid's ocultada signal.
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { grid_.CmdAceptar_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { grid_.CmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { grid_.CmdNueva_Click(); });
    connect(CmdNuevo, &QPushButton::clicked, this, [this] { grid_.CmdNuevo_Click(); });
    connect(CmdTodos, &QPushButton::clicked, this, [this] { grid_.CmdTodos_Click(); });
    // HScroll1 counts twips: a value v moves the strip v twips, in pixels, to the left, keeping
    // its height.
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int v) { picFields->move(-twips::aPixeles(v), picFields->y()); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int columna) { grid_.ListView1_ColumnClick(columna); });
    // Widths dragged by the operator are stored in the grid in twips and the boxes moved to match;
    // widths set by llenaLista itself, or for a column the grid does not have, are ignored.
    connect(ListView1->header(), &QHeaderView::sectionResized, this,
            [this](int columna, int, int nuevo) {
                if (llenando_ || columna >= grid_.columnas().size()) return;
                grid_.setAncho(columna, twips::dePixeles(nuevo));
                ponCajas();
            });
    connect(ListView1, &QTreeView::doubleClicked, this, [this] { grid_.ListView1_DblClick(); });
    // Only row moves made by the operator are reported; muestraSeleccion sets llenando_ while it
    // moves the current row, so the grid's own choice is not echoed back.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                if (!llenando_ && actual.isValid()) grid_.seleccionaFila(actual.row());
            });

    // Gives the grid a way to measure text in this dialog's font: n letters X, their width
    // converted to twips.
    grid_.mideLetrasCon(this, [this](int n) {
        return twips::dePixeles(fontMetrics().horizontalAdvance(QString(n, 'X')));
    });
    // The list's own model follows the rows; the window keeps its controls from answering
    // while they change, then lays them out again.
    connect(&grid_, &SearchGrid::filasPorCambiar, this, [this] { llenando_ = true; });
    // llenaLista ends by clearing the llenando_ set on filasPorCambiar.
    connect(&grid_, &SearchGrid::filasCambiadas, this, &Lib_FrmCons3::llenaLista);
    connect(&grid_, &SearchGrid::seleccionCambiada, this, &Lib_FrmCons3::muestraSeleccion);
    // Text set by the grid is copied with signals blocked, so it does not come back as
    // CmbSearch_Change; an index with no box is skipped.
    connect(&grid_, &SearchGrid::cajaCambiada, this, [this](int i) {
        if (i < cajas_.size()) {
            const QSignalBlocker bloqueo(cajas_[i]);
            cajas_[i]->setEditText(grid_.cajas()[i]);
        }
    });
    // A negative index focuses the list; an index past the last box is ignored.
    connect(&grid_, &SearchGrid::pideFoco, this, [this](int i) {
        if (i < 0) {
            ListView1->setFocus();
        } else if (i < cajas_.size()) {
            cajas_[i]->setFocus();
        }
    });
    // The only place here that calls done: Accepted when the grid holds Valores, else Rejected.
    connect(&grid_, &SearchGrid::ocultada, this,
            [this] { QDialog::done(grid_.Valores ? Accepted : Rejected); });
}

// cajas_.value gives nullptr for an index with no box, such as -1 or one past the last.
QComboBox* Lib_FrmCons3::CmbSearch(int index) const {
    return cajas_.value(index);
}

// Escape, when Form_KeyDown lets it through, and the close button end up here; the window stays
// open until the grid emits ocultada.
void Lib_FrmCons3::reject() {
    grid_.CmdCancelar_Click();
}

void Lib_FrmCons3::llenaLista() {
    // Column widths and row moves made while filling are not reported to the grid.
    llenando_ = true;
    const auto& columnas = grid_.columnas();
    for (int k = 0; k < columnas.size(); ++k) {
        ListView1->setColumnWidth(k, twips::aPixeles(columnas[k].ancho));
    }

    // Boxes are only ever added: 5 columns after 3 create boxes 3 and 4, and going back to 3 hides
    // those two instead of deleting them.
    while (cajas_.size() < columnas.size()) {
        auto* caja = new QComboBox(picFields);
        caja->setObjectName(QStringLiteral("CmbSearch"));
        caja->setProperty("Index", static_cast<int>(cajas_.size()));
        caja->setEditable(true);
        caja->setInsertPolicy(QComboBox::NoInsert);
        caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        caja->installEventFilter(this);
        // Typed keys reach the editable box's line edit, so it is filtered too; eventFilter finds
        // the box again through the line edit's parent.
        caja->lineEdit()->installEventFilter(this);
        // Each box's index is captured when the box is made, so box i always reports as i.
        const int index = static_cast<int>(cajas_.size());
        connect(caja, &QComboBox::editTextChanged, this,
                [this, index](const QString& texto) { grid_.CmbSearch_Change(index, texto); });
        cajas_.append(caja);
    }
    for (int i = 0; i < cajas_.size(); ++i) {
        cajas_[i]->setVisible(i < columnas.size());
        if (i < columnas.size()) cajas_[i]->setProperty("DataField", columnas[i].campo);
    }
    // The selection is shown only after llenando_ is cleared, and CalcularAncho then sizes the
    // strip, the list and the window to the new widths.
    llenando_ = false;
    muestraSeleccion();
    CalcularAncho();
}

void Lib_FrmCons3::muestraSeleccion() {
    const int fila = grid_.seleccion();
    // A grid selection of -1, or past the model's rows, leaves the list as it is.
    if (fila < 0 || fila >= modelo_->rowCount()) return;
    const QModelIndex indice = modelo_->index(fila, 0);
    // The caller's llenando_ is restored instead of cleared, so a call made while the list is
    // being filled stays silenced.
    const bool antes = llenando_;
    llenando_ = true;
    ListView1->setCurrentIndex(indice);
    ListView1->scrollTo(indice);
    llenando_ = antes;
    // A row found by typing in a search box shows its cell in that box's column.
    muestraColumna(cajaEnfocada());
}

int Lib_FrmCons3::cajaEnfocada() const {
    for (int i = 0; i < cajas_.size(); ++i) {
        if (cajas_[i]->isVisible() && cajas_[i]->hasFocus()) return i;
    }
    return -1;
}

QRect Lib_FrmCons3::areaVisible() const {
    QRect area = clip_->rect();
    if (const QScreen* pantalla = screen()) {
        const QRect disponible = pantalla->availableGeometry();
        // The screen's available rectangle is mapped into clip_'s coordinates and only the overlap
        // is kept; with no screen, all of clip_ counts.
        area &= QRect(clip_->mapFromGlobal(disponible.topLeft()), disponible.size());
    }
    return area;
}

void Lib_FrmCons3::muestraColumna(int columna) {
    if (columna < 0 || columna >= modelo_->columnCount()) return;
    const QRect area = areaVisible();
    if (area.isEmpty()) return;
    const QHeaderView* header = ListView1->header();
    const int x = xColumna(columna);
    const int w = header->sectionSize(columna);
    // desplazado is how far the strip is scrolled now, in pixels (the strip sits at -desplazado).
    const int desplazado = -picFields->x();
    int nuevo = desplazado;
    // Example: area 0 to 400, not scrolled. A column at x 500, 100 wide, ends at 600, past 400, so
    // nuevo = 500 + 100 - 0 - 400 = 200 and its right edge meets the window's. A column that
    // starts left of the area, or is wider than it, goes to the left edge instead.
    if (x - desplazado < area.left() || w > area.width()) {
        nuevo = x - area.left();
    } else if (x - desplazado + w > area.left() + area.width()) {
        nuevo = x + w - area.left() - area.width();
    }
    // Never scrolls past the strip's left end.
    nuevo = std::max(0, nuevo);
    if (nuevo == desplazado) return;
    // The move is made by setting HScroll1 in twips, whose valueChanged moves the strip; the
    // maximum is raised first, since setValue would clamp a larger value.
    const int valor = static_cast<int>(twips::dePixeles(nuevo));
    if (valor > HScroll1->maximum()) HScroll1->setMaximum(valor);
    HScroll1->setValue(valor);
}

int Lib_FrmCons3::xColumna(int columna) const {
    const int x = ListView1->header()->sectionPosition(columna);
    // Header positions are in the viewport's coordinates; mapping them to the strip takes in the
    // list's place on the strip and its frame.
    return ListView1->viewport()->mapTo(picFields, QPoint(x, 0)).x();
}

void Lib_FrmCons3::ponCajas() {
    const auto* header = ListView1->header();
    const int arriba = 0;
    // Only boxes that have a column in the model are placed.
    for (int k = 0; k < cajas_.size() && k < modelo_->columnCount(); ++k) {
        const int x = xColumna(k);
        // Each box is 50 twips narrower than its column, which leaves a gap between neighbours,
        // and at least 1 pixel wide; all stand at the strip's top, above the list.
        const int w = std::max(1, header->sectionSize(k) - twips::aPixeles(50));
        cajas_[k]->setGeometry(x, arriba, w, cajas_[k]->sizeHint().height());
    }
}

void Lib_FrmCons3::CalcularAncho() {
    double total = 0;
    for (const auto& c : grid_.columnas()) total += c.ancho;
    const int alturaCajas = cajas_.isEmpty() ? 0 : cajas_[0]->sizeHint().height();
    // The strip holds every column, however wide: a narrower one hid the last columns.
    // The list leaves room for its frame and its vertical scroll bar, so that the last
    // column is not under the bar.
    anchoTira_ = std::round(total) + 360;
    // The list takes the wider of two measures, the columns' twips plus 360 or the header's pixel
    // length with frame and scroll bar, so neither unit's rounding cuts the last column.
    const int lista = std::max(twips::aPixeles(total + 360),
                               ListView1->header()->length() + 2 * ListView1->frameWidth() +
                                   ListView1->verticalScrollBar()->sizeHint().width());
    // The strip is never narrower than the list.
    picFields->resize(std::max(twips::aPixeles(anchoTira_), lista), picFields->height());
    // The list sits under the row of boxes and fills the rest of the strip's height.
    ListView1->setGeometry(0, alturaCajas, lista, std::max(0, picFields->height() - alturaCajas));
    ponCajas();
    const int pantalla =
        twips::dePixeles(QGuiApplication::primaryScreen()->availableGeometry().width());
    // Example with no anchoFormulario and columns totalling 5000 twips: the width is 5640. On a
    // screen 6000 twips wide that stays, because 5720 < 6000; on one 5500 wide, 5720 ≥ 5500, so
    // the width becomes 5500 - 480 = 5020. A set anchoFormulario of 8000 on the 6000 screen is cut
    // to 6000.
    double ancho = grid_.anchoFormulario > 0 ? grid_.anchoFormulario : total + 360 + 280;
    if (grid_.anchoFormulario <= 0 && total + 360 + 360 >= pantalla) ancho = pantalla - 480;
    if (ancho >= pantalla) ancho = pantalla;
    resize(twips::aPixeles(ancho), height());
    // The title and Nueva's visibility are read from the grid again on each rebuild.
    setWindowTitle(grid_.Caption);
    CmdNueva->setVisible(grid_.NuevaVisible);
    Form_Resize();
}

void Lib_FrmCons3::Form_Resize() {
    const int w = width();
    const int h = height();
    // Buttons first: the frame's height depends on whether they take one row or two.
    ponBotones(w);
    const int frameAlto = Frame1->sizeHint().height();
    Frame1->setGeometry(0, h - frameAlto, w, frameAlto);
    const int etiqueta = Label1->sizeHint().height();
    // The label spans the list's width less CmdNuevo's, never below 0.
    Label1->setGeometry(0, 0, std::max(0, ListView1->width() - CmdNuevo->width()), etiqueta);
    const int barra = HScroll1->sizeHint().height();
    // The clip takes the height left between label, bar and button frame, with 8 pixels spare.
    const int alto = std::max(0, h - frameAlto - etiqueta - barra - 8);
    // The clip is inset 60 twips on each side.
    clip_->setGeometry(twips::aPixeles(60), etiqueta, std::max(0, w - twips::aPixeles(120)), alto);
    picFields->resize(picFields->width(), alto);
    const int alturaCajas = cajas_.isEmpty() ? 0 : cajas_[0]->sizeHint().height();
    // The list and the strip are never narrower than the clip, so no gap shows on the right.
    ListView1->resize(std::max(ListView1->width(), clip_->width()),
                      std::max(0, alto - alturaCajas));
    if (picFields->width() < clip_->width()) picFields->resize(clip_->width(), alto);
    // The bar sits 4 pixels under the clip, as wide as the clip.
    HScroll1->setGeometry(0, etiqueta + alto + 4, std::max(0, w - twips::aPixeles(120)), barra);
    // The bar's reach, and at least as far as the strip's right end comes into the window.
    const int alcance =
        anchoTira_ <= 32700 ? static_cast<int>(std::round((anchoTira_ + 480) * 0.6)) : 32700;
    const int falta =
        static_cast<int>(twips::dePixeles(picFields->width() - areaVisible().width()));
    // Example: anchoTira_ 5360 gives alcance (5360 + 480) × 0.6 = 3504; falta, the strip's width
    // beyond the visible area in twips, wins when larger. Past 32700, alcance stays 32700.
    HScroll1->setMaximum(std::max(alcance, falta));
}

void Lib_FrmCons3::ponBotones(int ancho) {
    // Does nothing until colocaControles has built the layout.
    if (!botones_) return;
    const auto sentido =
        ancho >= anchoUnaFila_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changing direction only when it differs spares a layout pass on each resize.
    if (botones_->direction() == sentido) return;
    botones_->setDirection(sentido);
    botones_->activate();
}

void Lib_FrmCons3::keyPressEvent(QKeyEvent* event) {
    // The grid sees each key first, with no shift state here; keys it handles stop, and others get
    // QDialog's handling, such as Escape calling reject.
    if (grid_.Form_KeyDown(ui::windowsKeyCode(event->key()), 0)) return;
    QDialog::keyPressEvent(event);
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Laid out again after the base class has taken the new size.
    Form_Resize();
}

namespace {

// VB's shift state: 1 Shift, 2 Ctrl, 4 Alt.
int shiftDe(const QKeyEvent* e) {
    int s = 0;
    if (e->modifiers() & Qt::ShiftModifier) s |= 1;
    if (e->modifiers() & Qt::ControlModifier) s |= 2;
    if (e->modifiers() & Qt::AltModifier) s |= 4;
    return s;
}

}  // namespace

bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
    auto* caja = qobject_cast<QComboBox*>(watched);
    // Keys typed in a box arrive at its line edit, whose parent is the box, so both give the same
    // index; anything else gives -1.
    if (!caja && watched->parent()) caja = qobject_cast<QComboBox*>(watched->parent());
    const int index = caja ? cajas_.indexOf(caja) : -1;

    // Focus is followed on the box itself only: gaining it tells the grid, brings the box's column
    // into sight and colours the box cyan; losing it turns it white.
    if (index >= 0 && watched == caja && event->type() == QEvent::FocusIn) {
        grid_.CmbSearch_GotFocus(index);
        muestraColumna(index);
        caja->setStyleSheet(QStringLiteral("QComboBox { background: #00ffff; }"));
    } else if (index >= 0 && watched == caja && event->type() == QEvent::FocusOut) {
        caja->setStyleSheet(QStringLiteral("QComboBox { background: #ffffff; }"));
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int codigo = ui::windowsKeyCode(key->key());
    // The form sees its keys before the controls do.
    if (grid_.Form_KeyDown(codigo, shiftDe(key))) return true;

    // In a box, the five listed codes go to CmbSearch_KeyDown and stop there; every other key
    // returns false, so the box's own editing handles it.
    if (index >= 0) {
        if (codigo == 116 || codigo == 40 || codigo == 38 || codigo == 34 || codigo == 33) {
            grid_.CmbSearch_KeyDown(index, codigo, shiftDe(key));
            return true;
        }
        return false;
    }
    if (watched == ListView1) {
        // Keys the list has no use for go on to the form: Tab and Shift+Tab move the focus,
        // Left and Right scroll the strip sideways.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            HScroll1->triggerAction(key->key() == Qt::Key_Left
                                        ? QAbstractSlider::SliderSingleStepSub
                                        : QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
        // Navigation codes, 0 and 27 return false, so the tree view or the dialog deals with them.
        const bool navega = codigo == 40 || codigo == 38 || codigo == 34 || codigo == 33 ||
                            codigo == 35 || codigo == 36;
        if (navega || codigo == 0 || codigo == 27) return false;
        // Keys of the numeric keypad and function keys type only what their text says.
        grid_.ListView1_KeyDown(codigo, shiftDe(key), key->text());
        return true;
    }
    // Events for any other watched object get QDialog's handling.
    return QDialog::eventFilter(watched, event);
}

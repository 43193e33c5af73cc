/*
 * Shows a CodeTree as a modal window: one search box over a QTreeWidget, with Aceptar, Cancelar
 * and Nueva buttons. llenaArbol rebuilds the tree widget from tree_.nodos() whenever the tree says
 * its nodes changed. items_ is kept in node order, so an item's place in items_ is its node's
 * index, whichever way it is looked up. The operator's typing, double clicks, ticks, moves and
 * button presses go to the CodeTree's handlers, and its signals send selection, ticks, focus and
 * box text back. llenando_ is set while the window changes items itself, so those changes are not
 * reported back.
 */
#include "lookup/ui/lib_frmcons3tree.h"

#include "lookup/code_tree.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/screenfit.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Lib_FrmCons3Tree::Lib_FrmCons3Tree(CodeTree& tree, QWidget* parent)
    : QDialog(parent), tree_(tree) {
    creaControles();
    colocaControles();
    conectaControles();
    // The tree is filled last, once the widgets and connections are in place.
    llenaArbol();
}

void Lib_FrmCons3Tree::creaControles() {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    lblFieldName = new QLabel(picFields);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    lblFieldName->hide();
    CmbSearch = new QComboBox(picFields);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch"));
    CmbSearch->setProperty("Index", 0);
    CmbSearch->setEditable(true);
    CmbSearch->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    CmbSearch->installEventFilter(this);
    // Typed keys reach the editable box's line edit, so it is filtered as well as the box.
    CmbSearch->lineEdit()->installEventFilter(this);
    TreeV = new QTreeWidget(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    // As the default button, CmdAceptar is pressed by Enter and so reaches tree_.CmdAceptar_Click.
    CmdAceptar->setDefault(true);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
}

void Lib_FrmCons3Tree::colocaControles() {
    // Size in pixels, set before the layouts exist.
    resize(480, 420);
    ui::keepWithinScreen(*this);
    auto* campos = new QVBoxLayout(picFields);
    campos->setContentsMargins(0, 0, 0, 0);
    campos->addWidget(CmbSearch);
    campos->addWidget(TreeV);
    auto* botones = new QHBoxLayout(Frame1);
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    botones->addWidget(CmdNueva);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picFields);
    layout->addWidget(Frame1);
}

void Lib_FrmCons3Tree::conectaControles() {
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { tree_.CmdAceptar_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { tree_.CmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { tree_.CmdNueva_Click(); });
    connect(CmbSearch, &QComboBox::editTextChanged, this,
            [this](const QString& texto) { tree_.CmbSearch_Change(texto); });
    connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this] { tree_.TreeV_DblClick(); });
    connect(TreeV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item's place in items_ is its node index; changes of current item made while filling
        // are ignored.
        if (!llenando_ && item) tree_.seleccionaNodo(static_cast<int>(items_.indexOf(item)));
    });
    // itemChanged comes for any change to an item, ticks included; the tick state is sent with the
    // node's index.
    connect(TreeV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (llenando_) return;
        tree_.TreeV_NodeCheck(static_cast<int>(items_.indexOf(item)),
                              item->checkState(0) == Qt::Checked);
    });

    connect(&tree_, &CodeTree::nodosCambiados, this, &Lib_FrmCons3Tree::llenaArbol);
    // The tick is set under llenando_ so that it does not come back as TreeV_NodeCheck; an index
    // with no item is ignored.
    connect(&tree_, &CodeTree::nodoCambiado, this, [this](int i) {
        if (QTreeWidgetItem* it = items_.value(i)) {
            llenando_ = true;
            it->setCheckState(0, tree_.nodos()[i].marcada ? Qt::Checked : Qt::Unchecked);
            llenando_ = false;
        }
    });
    connect(&tree_, &CodeTree::seleccionCambiada, this, [this] {
        // A selection with no item, such as -1, leaves the tree widget as it is.
        if (QTreeWidgetItem* it = items_.value(tree_.seleccion())) {
            llenando_ = true;
            TreeV->setCurrentItem(it);
            TreeV->scrollToItem(it);
            llenando_ = false;
        }
    });
    connect(&tree_, &CodeTree::pideFocoArbol, this, [this] { TreeV->setFocus(); });
    connect(&tree_, &CodeTree::cajaVaciada, this, [this] {
        // The box is emptied with signals blocked, so CmbSearch_Change is not called.
        const QSignalBlocker bloqueo(CmbSearch);
        CmbSearch->setEditText(QString());
    });
    connect(&tree_, &CodeTree::ocultada, this,
            [this] { QDialog::done(tree_.Valores ? Accepted : Rejected); });
}

// Both accept and reject only inform the tree; the window closes when the tree emits ocultada.
void Lib_FrmCons3Tree::accept() {
    tree_.CmdAceptar_Click();
}

void Lib_FrmCons3Tree::reject() {
    tree_.CmdCancelar_Click();
}

void Lib_FrmCons3Tree::llenaArbol() {
    llenando_ = true;
    TreeV->clear();
    items_.clear();
    const auto& nodos = tree_.nodos();
    for (int i = 0; i < nodos.size(); ++i) {
        // Nodes come in order, and a parent index is looked up among the items already made. Node
        // 3 with padre 1 becomes a child of item 1, while a node whose padre is -1, or not yet
        // made, becomes a top-level item.
        QTreeWidgetItem* padre = nodos[i].padre >= 0 ? items_.value(nodos[i].padre) : nullptr;
        auto* item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(TreeV);
        item->setText(0, nodos[i].texto);
        // Tick boxes appear only when the tree asks for them.
        if (tree_.CheckBoxes) {
            item->setCheckState(0, nodos[i].marcada ? Qt::Checked : Qt::Unchecked);
        }
        items_.append(item);
    }
    // Only the first item is opened.
    if (!items_.isEmpty()) items_[0]->setExpanded(true);
    if (QTreeWidgetItem* it = items_.value(tree_.seleccion())) TreeV->setCurrentItem(it);
    llenando_ = false;
}

bool Lib_FrmCons3Tree::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == CmbSearch || watched == CmbSearch->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int codigo = ui::windowsKeyCode(key->key());
        if (codigo == 116 || codigo == 40 || codigo == 38 || codigo == 34 || codigo == 33) {
            // These five codes go to the tree with no shift state and with the box's current text,
            // and the box never sees them.
            tree_.CmbSearch_KeyDown(codigo, 0, CmbSearch->currentText());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

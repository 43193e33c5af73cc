/*
 * The error-log report's start-up window. Eight text boxes in four frames hold Desde/Hasta ranges
 * for date, user, workstation and error number, and the toolbar runs the report to screen, printer
 * or a mail file. An event filter turns each box's Qt focus, mouse and key events into Index-based
 * handlers, so Enter validates and moves on, and a right click opens the field's lookup. Boxes are
 * found by their "Index" property and, by DataField, through gCampos; their Tag picks the lookup.
 * Closing saves the layout and calls vb::End.
 */
#include "report/ui/frmzentrik.h"

#include "core/errordialog.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/ui/formsetup.h"
#include "lookup/lib_clscons3.h"
#include "platform/skin/skinframework.h"
#include "platform/toolbar/tbarrep.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/operator.h"
#include "platform/ui/screenfit.h"
#include "platform/vb/app.h"
#include "platform/vb/conversions.h"
#include "platform/vb/steps.h"
#include "platform/vb/strings.h"
#include "platform/vb/textfile.h"
#include "platform/vendrix/clscampos.h"
#include "platform/vendrix/clsreporte.h"
#include "platform/vendrix/clsutil.h"
#include "platform/vendrix/controlarray.h"
#include "report/generainforme.h"
#include "report/serviciosenvio.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Enter in the Windows key codes that ui::windowsKeyCode returns.
constexpr int kEnter = 13;
// Colours in Windows order 0x00BBGGRR, turned into QColor by colorWindows.
constexpr std::int32_t kBlanco = 0xFFFFFF;
constexpr std::int32_t kNegro = 0;

// indice is the box's slot in txtfields and Label1 and its "Index" property; dataField and tag
// become the "DataField" and "Tag" properties, and largo the maximum length.
struct Campo {
    int indice;
    const char* dataField;
    const char* tag;
    int largo;
    const char* etiqueta;
};

// Each frame holds one Desde/Hasta pair, in tab order.
struct Marco {
    const char* nombre;
    Campo desde;
    Campo hasta;
};

// Index numbers differ from screen order (the user frame has Hasta at 0 and Desde at 1), but each
// of 0 to 7 appears exactly once, so the constructor fills all eight slots.
const Marco kMarcos[] = {
    {"Frame10",
     {4, "FechaDesde", "FECHA", 10, "Fecha Desde"},
     {5, "FechaHasta", "FECHA", 10, "Fecha Hasta"}},
    {"Frame1",
     {1, "UsuarioDesde", "TA_USUARIOS", 50, "Usuario Desde"},
     {0, "UsuarioHasta", "TA_USUARIOS", 50, "Usuario Hasta"}},
    {"Frame2", {3, "PcDesde", "", 50, "PC Desde"}, {2, "PcHasta", "", 50, "PC Hasta"}},
    {"Frame3", {6, "errorDesde", "", 50, "Error Desde"}, {7, "errorHasta", "", 50, "Error Hasta"}},
};

// The low byte is red: 0x0000FF gives red 255, green 0, blue 0.
QColor colorWindows(std::int32_t valor) {
    return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF);
}

// Ctrl+Shift gives 1|2 = 3.
int codigoShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Any other button gives 0, which MouseDown ignores because only 2 acts.
int codigoBoton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

frmZentrik::frmZentrik(const QString& lineaComando, QWidget* parent)
    : QDialog(parent), lineaComando_(lineaComando) {
    setObjectName(QStringLiteral("frmZentrik"));
    setWindowTitle(QStringLiteral("Informe de Errores"));
    // The start-up window is a main window: minimise and maximise like any program.
    setWindowFlags(Qt::Window);

    SkinFramework1 = new SkinFramework(this);
    SkinFramework1->setObjectName(QStringLiteral("SkinFramework1"));

    // Controls that scroll on a screen too small for them; the window itself never larger.
    auto* principal = new QVBoxLayout(ui::scrollingBody(*this));
    ui::keepWithinScreen(*this);
    TBarRep1 = new TBarRep(this);
    TBarRep1->setObjectName(QStringLiteral("TBarRep1"));
    principal->addWidget(TBarRep1);
    connect(TBarRep1, &TBarRep::ClickBoton, this, &frmZentrik::TBarRep1_ClickBoton);

    auto* marcos = new QGridLayout;
    principal->addLayout(marcos);
    // Both lists hold eight nulls first so that boxes can be stored by Index in kMarcos order
    // rather than appended.
    for (int i = 0; i < 8; ++i) {
        txtfields.append(nullptr);
        Label1.append(nullptr);
    }
    QList<QLineEdit*> ordenTab;
    int posicion = 0;
    for (const Marco& m : kMarcos) {
        auto* marco = new QGroupBox(this);
        marco->setObjectName(QString::fromLatin1(m.nombre));
        auto* rejilla = new QGridLayout(marco);
        int fila = 0;
        // Desde goes on row 0 and Hasta on row 1 of each frame.
        for (const Campo& c : {m.desde, m.hasta}) {
            auto* etiqueta = new QLabel(QString::fromUtf8(c.etiqueta), marco);
            etiqueta->setObjectName(QStringLiteral("Label1"));
            etiqueta->setProperty("Index", c.indice);
            auto* caja = new QLineEdit(marco);
            caja->setObjectName(QStringLiteral("txtfields"));
            caja->setProperty("Index", c.indice);
            caja->setProperty("DataField", QString::fromLatin1(c.dataField));
            caja->setProperty("Tag", QString::fromLatin1(c.tag));
            caja->setMaxLength(c.largo);
            // A right click opens the field's lookup, not the editing menu.
            caja->setContextMenuPolicy(Qt::NoContextMenu);
            // This dialog's eventFilter receives every box's events and routes them to the
            // txtfields_ handlers.
            caja->installEventFilter(this);
            etiqueta->setBuddy(caja);
            rejilla->addWidget(etiqueta, fila, 0);
            rejilla->addWidget(caja, fila, 1);
            ++fila;
            txtfields[c.indice] = caja;
            Label1[c.indice] = etiqueta;
            ordenTab.append(caja);
        }
        // Two frames per row: Frame10 and Frame1 first, then Frame2 and Frame3.
        marcos->addWidget(marco, posicion / 2, posicion % 2);
        ++posicion;
    }
    // Tab order follows kMarcos (date, user, PC, error), not Index order.
    for (int i = 1; i < ordenTab.size(); ++i) setTabOrder(ordenTab[i - 1], ordenTab[i]);
    Frame10 = findChild<QGroupBox*>(QStringLiteral("Frame10"));
    Frame1 = findChild<QGroupBox*>(QStringLiteral("Frame1"));
    Frame2 = findChild<QGroupBox*>(QStringLiteral("Frame2"));
    Frame3 = findChild<QGroupBox*>(QStringLiteral("Frame3"));
    resize(620, sizeHint().height());
}

// Every step runs under the "Form_Load" error handler: connection first, then skin, form setup and
// the saved layout. The lookup button starts disabled until a box with a Tag gets focus.
void frmZentrik::Form_Load() {
    vb::Steps paso(ModGlobal::manejaError(QStringLiteral("Form_Load")));
    paso([&] {
        QString conexion;
        ModGlobal::InicioConexion(false, lineaComando_, conexion, 3);
    });
    paso([&] { ModGlobal::CargaSkin(*this); });
    paso([&] { gUtil().PreparaFormulario(*this, 0); });
    paso([&] { ModGlobal::ConfiguraFormulario(*this); });
    paso([&] { TBarRep1->setHabilitaConsulta(false); });
    paso([&] { gUtil().RestauraFormulario(*this, QString()); });
}

// Cancel is never set, so closing cannot be vetoed; errors while saving the layout or hiding are
// silenced before vb::End(0).
void frmZentrik::Form_Unload(int& Cancel) {
    Q_UNUSED(Cancel);
    vb::Steps paso(vb::silentHandler());
    paso([&] { gUtil().GuardaFormulario(*this, QString()); });
    paso([&] { hide(); });
    vb::End(0);
}

void frmZentrik::reject() {
    // Escape does not close the start-up window; the close box and "CERRAR" do.
}

// Form_Unload leaves cancel at 0, so the event is always accepted.
void frmZentrik::closeEvent(QCloseEvent* event) {
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) event->ignore();
}

// A negative index, or one beyond txtfields (QList::value gives null), returns null.
QLineEdit* frmZentrik::campo(const QString& dataField) const {
    const int indice = gCampos().Campo(*this, dataField);
    return indice < 0 ? nullptr : txtfields.value(indice);
}

// BackColor and ForeColor keep the Windows values alongside the style sheet.
void frmZentrik::colorea(QLineEdit& caja, std::int32_t fondo, std::int32_t letra) {
    caja.setProperty("BackColor", fondo);
    caja.setProperty("ForeColor", letra);
    // A widget's own sheet wins over the skin's.
    caja.setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; }")
                           .arg(colorWindows(fondo).name(), colorWindows(letra).name()));
}

// Remembers the box for Consultar and enables the toolbar lookup only for boxes with a Tag (date
// and user). It also shows the focus colours and selects all the text.
void frmZentrik::txtfields_GotFocus(int Index) {
    QLineEdit* caja = txtfields.value(Index);
    if (!caja) return;
    IndiceCampo = static_cast<std::int16_t>(Index);
    TBarRep1->setHabilitaConsulta(!vb::Trim(caja->property("Tag").toString()).isEmpty());
    colorea(*caja, ModGlobal::gColorFondo, ModGlobal::gColorLetra);
    caja->setSelection(0, caja->text().size());
}

void frmZentrik::txtfields_LostFocus(int Index) {
    if (QLineEdit* caja = txtfields.value(Index)) colorea(*caja, kBlanco, kNegro);
}

// Only a valid value moves the focus on; every key, Enter included, also goes to the toolbar's
// ProcesaTecla.
void frmZentrik::txtfields_KeyDown(int Index, int& KeyCode, int Shift) {
    Q_UNUSED(Shift);
    QLineEdit* caja = txtfields.value(Index);
    if (!caja) return;
    if (KeyCode == kEnter) {
        ValidaCampo(*caja);
        if (!HayErrorCampo) gCampos().SiguienteControl(KeyCode, *caja);
    }
    TBarRep1->ProcesaTecla(KeyCode);
}

void frmZentrik::txtfields_KeyPress(int Index, int& KeyAscii) {
    if (QLineEdit* caja = txtfields.value(Index)) gCampos().FiltraTecla(*caja, KeyAscii);
}

// Sets IndiceCampo first so that the lookup on the right button (2) works on this box.
void frmZentrik::txtfields_MouseDown(int Index, int Button, int Shift, float X, float Y) {
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    IndiceCampo = static_cast<std::int16_t>(Index);
    if (Button == 2) Consultar();
}

// A Desde field copies its text into its Hasta only when that Hasta is empty. Example:
// UsuarioDesde "AB" with an empty UsuarioHasta makes it "AB"; a Hasta already filled is kept. A
// date is checked first: an invalid one shows the message, sets HayErrorCampo and copies nothing.
// An empty date counts as valid, and FechaHasta is only checked.
void frmZentrik::ValidaCampo(QLineEdit& CampoTexto) {
    HayErrorCampo = false;
    const QString dataField = vendrix::dataField(CampoTexto);
    auto es = [&](const char* nombre) {
        return dataField.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
    };
    auto copiaSiVacio = [&](const char* hasta) {
        QLineEdit* destino = campo(QString::fromLatin1(hasta));
        if (destino && vb::Trim(destino->text()).isEmpty()) destino->setText(CampoTexto.text());
    };
    auto fechaValida = [&] {
        const QString texto = vb::Trim(CampoTexto.text());
        if (texto.isEmpty() || vb::parseDate(texto)) return true;
        HayErrorCampo = true;
        ui::op().msgBox(QStringLiteral("Debe ingresar un formato de fecha válido"), vb::vbCritical,
                        QStringLiteral("Atención"));
        return false;
    };
    if (es("UsuarioDesde")) {
        copiaSiVacio("UsuarioHasta");
    } else if (es("PcDesde")) {
        copiaSiVacio("PcHasta");
    } else if (es("ErrorDesde")) {
        copiaSiVacio("errorHasta");
    } else if (es("FechaDesde")) {
        if (fechaValida()) copiaSiVacio("FechaHasta");
    } else if (es("FechaHasta")) {
        fechaValida();
    }
}

// FECHA opens the date picker on the current text; TA_USUARIOS opens the user lookup returning
// NOMBRE. The result then goes through the Enter path, so it is validated and the focus moves as
// if typed.
void frmZentrik::Consultar() {
    QLineEdit* caja = txtfields.value(IndiceCampo);
    if (!caja) return;
    const QString tag = vb::Trim(caja->property("Tag").toString());
    if (tag.isEmpty()) return;
    QString resultado;
    vb::Steps paso(ModGlobal::manejaError(QStringLiteral("Consultar")));
    const bool consulto = paso([&] {
        if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
            resultado = gUtil().PideFecha(caja->text());
        } else if (tag.compare(QLatin1String("TA_USUARIOS"), Qt::CaseInsensitive) == 0) {
            Lib_ClsCons3& consultas = gConsultas();
            consultas.CampoDevuelto = QStringLiteral("NOMBRE");
            consultas.ConsultaSearch(QStringLiteral("TA_USUARIOS"), nullptr, QString(), nullptr,
                                     nullptr, QString(), false, QString());
            resultado = gUtil().NuloAVacio(consultas.ValorDevuelto);
        }
    });
    // A failed lookup step leaves the box unchanged.
    if (!consulto) return;
    caja->setText(vb::Trim(resultado));
    int tecla = kEnter;
    txtfields_KeyDown(IndiceCampo, tecla, 0);
}

// The button key is compared in upper case.
void frmZentrik::TBarRep1_ClickBoton(const QString& Boton) {
    const QString clave = Boton.toUpper();
    clsReporte& reporte = gReporte();
    if (clave == QLatin1String("MENSAJE")) {
        vb::Steps paso(ModGlobal::manejaError(QStringLiteral("TBarRep1_ClickBoton")));
        const bool listo = paso([&] {
            // The destination is set to the file before naming it; the report runs only if all of
            // this setup succeeded.
            reporte.Destino = reporte.DestinoArchivo();
            QString nombre;
            QString extension = QStringLiteral(".RPT");
            // The name is left empty, which the naming service turns into the time; the extension
            // is ".RPT".
            ModGlobal::gArchivoInformeMail = report::NombreArchivoTemporal(nombre, extension);
            reporte.Propiedad(QStringLiteral("PrintFileName"), ModGlobal::gArchivoInformeMail);
            reporte.Propiedad(QStringLiteral("PrintFileType"), std::int16_t(7));
        });
        if (listo) GeneraInforme();
    } else if (clave == QLatin1String("PANTALLA")) {
        reporte.Destino = reporte.DestinoPantalla();
        GeneraInforme();
    } else if (clave == QLatin1String("IMPRESORA")) {
        reporte.Destino = reporte.DestinoImpresora();
        GeneraInforme();
    } else if (clave == QLatin1String("CERRAR")) {
        int cancel = 0;
        // Closes through Form_Unload directly, which ends with vb::End.
        Form_Unload(cancel);
    } else if (clave == QLatin1String("CONSULTAR")) {
        Consultar();
    }
}

// Reads the eight boxes by DataField, trimmed; a box not found reads as empty. The window title
// becomes the mail subject.
void frmZentrik::GeneraInforme() {
    auto texto = [&](const char* dataField) {
        const QLineEdit* caja = campo(QString::fromLatin1(dataField));
        return caja ? vb::Trim(caja->text()) : QString();
    };
    report::RangosInforme rangos;
    rangos.UsuarioDesde = texto("usuarioDesde");
    rangos.UsuarioHasta = texto("usuarioHasta");
    rangos.FechaDesde = texto("FechaDesde");
    rangos.FechaHasta = texto("FechaHasta");
    rangos.PcDesde = texto("PCDESDE");
    rangos.PcHasta = texto("PCHASTA");
    rangos.ErrorDesde = texto("ERRORDESDE");
    rangos.ErrorHasta = texto("ERRORHASTA");
    report::GeneraInforme(rangos, windowTitle());
}

// Objects without a non-negative Index go to the default filter.
bool frmZentrik::eventFilter(QObject* watched, QEvent* event) {
    auto* caja = qobject_cast<QLineEdit*>(watched);
    const int indice = caja ? vendrix::controlIndex(*caja) : -1;
    if (indice < 0) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            txtfields_GotFocus(indice);
            break;
        case QEvent::FocusOut:
            txtfields_LostFocus(indice);
            break;
        // Returning true for the right button keeps the press from the QLineEdit; other buttons
        // pass on.
        case QEvent::MouseButtonPress: {
            const auto* raton = static_cast<QMouseEvent*>(event);
            // The pressed field has the focus before its MouseDown, whichever the button.
            caja->setFocus(Qt::MouseFocusReason);
            txtfields_MouseDown(indice, codigoBoton(raton->button()),
                                codigoShift(raton->modifiers()), raton->position().x(),
                                raton->position().y());
            // The right button belongs to the lookup.
            return raton->button() == Qt::RightButton;
        }
        // KeyDown gets the Windows key code first; Enter is then consumed.
        case QEvent::KeyPress: {
            const auto* tecla = static_cast<QKeyEvent*>(event);
            int codigo = ui::windowsKeyCode(tecla->key());
            const bool enter = codigo == kEnter;
            txtfields_KeyDown(indice, codigo, codigoShift(tecla->modifiers()));
            // Enter has done its work: the value was checked and the focus moved on.
            if (enter) return true;
            const QString letra = tecla->text();
            // Keys without one printable character (arrows, Backspace) skip the filter and reach
            // the QLineEdit unchanged.
            if (letra.size() != 1 || !letra.at(0).isPrint()) break;
            const QByteArray ansi = vb::toCp1252(letra);
            int ascii = static_cast<unsigned char>(ansi.at(0));
            const int tecleado = ascii;
            // An unchanged code lets Qt insert the key. A changed non-zero code inserts the new
            // character instead, for example 97 turned into 65 inserts 'A'. A code of 0 drops the
            // key.
            txtfields_KeyPress(indice, ascii);
            if (ascii == tecleado) break;
            if (ascii != 0) caja->insert(vb::fromCp1252(QByteArray(1, static_cast<char>(ascii))));
            return true;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <array>

#include "acquisition/trace_panel.h"

namespace virelo {

// The controls of the main window, under the names the program's texts use.
// Every widget also carries its name as objectName.
struct Form1Controls {
    // trace panel
    TracePanel* tracePanel = nullptr;
    QToolButton* cmd_grafico_ch3_4 = nullptr;
    QLineEdit* tx_secondi_grafico = nullptr;
    QLineEdit* tx_sec_quadretto_griglia = nullptr;
    QScrollBar* HScroll1 = nullptr;

    // ch_channel(k) enables channel k + 1
    std::array<QCheckBox*, 4> ch_channel{};
    QLineEdit* tx_recordN = nullptr;
    QLabel* lbinizio = nullptr;
    QLabel* lb_tempoT = nullptr;
    QLabel* lb_tempoTrascorso = nullptr;
    QPushButton* cmd_note = nullptr;
    QPushButton* cmd_listaMark = nullptr;
    QCheckBox* show_note = nullptr;

    // " Frequenza"
    QPushButton* cmd_freq_meno = nullptr;
    QPushButton* cmd_freq_piu = nullptr;
    QPushButton* cmd_Xzoom_indietro = nullptr;
    QPushButton* cmd_Xzoom_avanti = nullptr;
    QLineEdit* tx_secondi_quad_freq = nullptr;
    QLineEdit* tx_Xzoom = nullptr;

    // "Lettura registrazione "
    QPushButton* cmd_leggiFile = nullptr;
    QPushButton* cmd_pausa = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* cmd_RePlay = nullptr;
    QPushButton* cmd_back = nullptr;
    QPushButton* cmd_next = nullptr;
    QCheckBox* ch_mark = nullptr;
    QPushButton* cmd_mark_indietro = nullptr;
    QPushButton* cmd_mark_avanti = nullptr;

    // "Avvio registrazione"
    QPushButton* cmd_point = nullptr;
    QPushButton* cmd_ferma = nullptr;
    QPushButton* cmdStop = nullptr;

    // "Picchi increspature"
    QCheckBox* ch_trigger = nullptr;
    QListWidget* lst_trigger = nullptr;
    QPushButton* cmd_trigger = nullptr;
    std::array<QLabel*, 5> lbl_alert{};
    std::array<QLabel*, 5> lbl_alertPerm{};

    QPlainTextEdit* tx_flynote = nullptr;

    // "Velocità "
    QPushButton* cmd_vle_piu = nullptr;
    QPushButton* cmd_vel_meno = nullptr;
    QLineEdit* txt_velocita = nullptr;

    // menus
    QAction* iDefault = nullptr;
    QAction* iupgrade = nullptr;
    QAction* iupgrademanuale = nullptr;
    QAction* iAdvanced = nullptr;
    QAction* iReg = nullptr;
    QAction* iReadRecord = nullptr;
    QAction* idelMark = nullptr;
    QAction* enote = nullptr;
    QAction* iWAV = nullptr;
    QAction* iColIncresp = nullptr;
    QAction* iColMarea = nullptr;
    QAction* iWAVAanlizer = nullptr;
    QAction* iInfo = nullptr;
    QAction* iFine = nullptr;
};

// Builds the window's frames, controls and menus into window.
void BuildForm1(QMainWindow& window, Form1Controls& controls);

// Gives a button or check box a background colour (&H00BBGGRR&), or its
// normal colour back.
void SetBackColour(QWidget& widget, uint32_t colour);
void ClearBackColour(QWidget& widget);

}  // namespace virelo

// The group editor: a group's name and its members. A group has no file of
// its own, only its name in the "META:group" list of its members' person
// files, so OK rewrites that list in the files of the listed members and of
// the former ones, keeps the contact index in step and tells the contact
// manager ('maad' with "ancien_nom", "nouveau_nom", "etat"). Members come
// only from contacts dragged onto the list ('daus') or the manager's "Make
// Group…". It is made hidden and shown by 'ngro' (a new group), 'mkgr'
// (a new group of the selected contacts, followed by their 'daus') or
// 'maad' with "groupe" (an existing group).
#ifndef PARLEC_SAISIE_GROUPE_WINDOW_H
#define PARLEC_SAISIE_GROUPE_WINDOW_H

#include <string>
#include <unordered_set>

#include "CString.h"
#include "Entry.h"
#include "ParlecWindow.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"

class AdressBookWindow;
class ParlecButton;
class ParlecLabeledString;

class ParlecSaisieGroupeListItem : public QVListItem {
public:
  ParlecSaisieGroupeListItem(entry_ref* ref, const char* nickname, const char* email);
  ~ParlecSaisieGroupeListItem() override;

  // The primary button alone selects; others are swallowed (no pop-up).
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  // Rows are never dragged out.
  void MouseHold(QVPoint<int32> where, uint32 buttons) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  void RenderSetup(QVControl* target) override;

  entry_ref* fichier;
  String surnom;
  String adresse_email;
  int32 decalage_texte;
};

class ParlecSaisieGroupeListColumn : public QVListColumn {
public:
  ParlecSaisieGroupeListColumn() = default;
  ~ParlecSaisieGroupeListColumn() override = default;
  void Sort() override;
};

class ParlecSaisieGroupeList : public QVListView {
public:
  ParlecSaisieGroupeList();
  ~ParlecSaisieGroupeList() override;

  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override;
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override;
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override;
  void SelectionChanged() override;

  // Adds the person file as a row at `index` (at the end when negative),
  // unless a row has it already; sets `modifie`.
  void ajouter(entry_ref* ref, int32 index);
  void effacer_tout();
  ParlecSaisieGroupeListItem* Row(int32 index) { return static_cast<ParlecSaisieGroupeListItem*>(ItemAt(index)); }

  bool modifie;

  // Removes row `index` from the list and frees it.
  void enlever(int32 index);

private:
  // The files listed, by parlec_ref_key: a drop of many contacts finds a
  // listed one without walking the rows.
  std::unordered_set<std::string> fichiers;
};

int32 compare_mail_nickname(const QVListItem* a, const QVListItem* b, bool ascending);
int32 compare_mail_email(const QVListItem* a, const QVListItem* b, bool ascending);

// Whether a typed or pasted group name can be stored: not empty, without
// "/" and without "," (which would split it into two names in every
// member's list).
bool parlec_group_name_ok(const char* name);

class ParlecSaisieGroupeWindow : public ParlecWindow {
public:
  ParlecSaisieGroupeWindow(AdressBookWindow* owner, const char* book);
  ~ParlecSaisieGroupeWindow() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  void nettoyer_interface();

  ParlecLabeledString* champ_nom;
  ParlecSaisieGroupeList* liste_membres;
  ParlecButton* bouton_supprimer;
  int32 mode_edition;
  String nom_origine;
  String nom_carnet;
  AdressBookWindow* fenetre_carnet;
  ParlecButton* bouton_ok;

private:
  void ouvrir(bool edition, const char* titre);
  void supprimer();
  void valider();
};

#endif

// The rows and columns of the contact list: a row stands for one contact of
// the index or one group of the shown book and draws one cell per column; a
// column sorts the list by one contact field. The e-mail column sorts by the
// whole address or, chosen with Shift when its header is clicked, by the
// domain read from the top level down.
#ifndef PARLEC_ADRESSES_ROWS_H
#define PARLEC_ADRESSES_ROWS_H

#include "CString.h"
#include "QVListColumn.h"
#include "QVListItem.h"

class Adresse;

class ParlecListItemAddress : public QVListItem {
public:
  explicit ParlecListItemAddress(const char* nom);
  explicit ParlecListItemAddress(Adresse* adresse);
  ~ParlecListItemAddress() override = default;

  // A click with the primary button alone goes to the item's own handling;
  // any other answers true without opening the item's menu.
  bool MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) override;
  void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin, QVListColumn* column,
                int32 flags) override;
  // Row height: the list font's text height + 8, at least 17.
  void RenderSetup(QVControl* target) override;
  void reload() {}

  int32 type;        // 0 contact, 1 group
  String nom;        // group name, or the contact's nickname when the row was made
  Adresse* adresse;  // the index's record, not owned; null for a group
  int32 hauteur_texte;
};

// The row height for a list font of text height `text_height`.
int32 parlec_contact_row_height(int32 text_height);

class ParlecAdressesListColumn : public QVListColumn {
public:
  ParlecAdressesListColumn();
  ~ParlecAdressesListColumn() override = default;

  // Called on a header click and by the list's rebuild: the e-mail column
  // reads Shift (unless blocked) to choose the domain order; then the rows
  // are sorted by this column's comparator and order flag.
  void Sort() override;

  bool alternatif;
  bool alternatif_bloque;
};

typedef int32 (*parlec_contact_compare)(const QVListItem* a, const QVListItem* b, bool ordre);

// The comparator of column `id` (0..19), the domain one for the e-mail
// column with `domaine`; null for other identifiers.
parlec_contact_compare parlec_contact_comparator(uint32 id, bool domaine);
// The text a contact row shows in column `id` (1..19; 0 the nickname).
const char* parlec_contact_field(const Adresse* adresse, uint32 id);

int32 compare_adresse_nickname(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_name(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_email(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_email_domaine(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_comments(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_company(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_address(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_city(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_state(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_zip_code(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_country(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_hphone(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_wphone(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_fax(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_url(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_cphone(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_company_title(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_pager(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_birthday(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_pgp_key(const QVListItem* a, const QVListItem* b, bool ordre);
int32 compare_adresse_icq(const QVListItem* a, const QVListItem* b, bool ordre);

#endif

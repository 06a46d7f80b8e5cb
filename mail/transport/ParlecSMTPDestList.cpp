// The recipient list of a message being sent.
#include "ParlecSMTPDestList.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

// Collects the recipients of a message, orders them by a key made from the address when its item
// is built, and marks repeats. Sorting and marking do not depend on each other, and marked items
// stay in the list, so code that walks it must check dont_use.
ParlecSMTPDestListItem::ParlecSMTPDestListItem(const char* address)
    : email(address != nullptr ? address : ""), domain(address != nullptr ? address : "")
{
  domain.reverse_domain();
}

void ParlecSMTPDestListItem::PrintToStream()
{
  printf("email = -%s-\n", email.Text());
  printf("domain = -%s-\n", domain.Text());
  printf("dont_use = %d\n", dont_use);
}

ParlecSMTPDestList::~ParlecSMTPDestList()
{
  MakeEmpty(true);
}

void ParlecSMTPDestList::ajouter(const char* address)
{
  AddItem(new ParlecSMTPDestListItem(address));
}

int ParlecSMTPDestList::comp_nom(const ParlecSMTPDestListItem** a, const ParlecSMTPDestListItem** b)
{
  return strcmp((*a)->domain.Text(), (*b)->domain.Text());
}

void ParlecSMTPDestList::trier()
{
  if (CountItems() < 1)
    return;
  std::vector<ParlecSMTPDestListItem*> items;
  for (int32 i = 0; i < CountItems(); i++)
    items.push_back(Item(i));
  // Stable, so that recipients of one domain keep the message's order.
  std::stable_sort(items.begin(), items.end(), [](const ParlecSMTPDestListItem* a,
                                                  const ParlecSMTPDestListItem* b) {
    // comp_nom takes pointers to the item pointers, hence the addresses of the two parameters.
    return comp_nom(&a, &b) < 0;
  });
  for (int32 i = 0; i < CountItems(); i++)
    ReplaceItem(i, items[i]);
}

// Every pair is compared, so the first of equal addresses stays: for a, b, a, a the third and
// fourth are marked.
void ParlecSMTPDestList::eliminate_duplicate()
{
  for (int32 i = 0; i < CountItems(); i++) {
    for (int32 j = i + 1; j < CountItems(); j++) {
      if (Item(i)->email == Item(j)->email)
        Item(j)->dont_use = 1;
    }
  }
}

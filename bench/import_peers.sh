#!/bin/sh
# The import tool against notmuch on the same messages: a generated mbox of
# ordinary messages (and the same messages as a maildir) is imported by
# parlec-import (message files, attributes, parse cache, summaries) and
# indexed by `notmuch new`; prints both rates in messages per second and
# the ratio (ours over notmuch's: above 1 is faster).
#
#   import_peers.sh BUILD-DIR [COUNT]
#
# BUILD-DIR is a Release build tree; COUNT defaults to 100000. Everything is
# made and removed under a scratch folder.
set -eu
build=$1
count=${2:-100000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/import-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$here/../mail/tools/gen_mbox.py" "$work/mail.mbox" --count "$count" --maildir "$work/maildir"
sync
start=$(date +%s.%N)
"$build/bin/parlec-import" "$work/root" "$work/mail.mbox" Imported
end=$(date +%s.%N)
ours=$(echo "$count / ($end - $start)" | bc -l)
cat > "$work/notmuch-config" <<CONFIG
[database]
path=$work/maildir
[user]
name=Bench
primary_email=bench@example.org
[new]
tags=unread;inbox;
[maildir]
synchronize_flags=true
CONFIG
start=$(date +%s.%N)
NOTMUCH_CONFIG="$work/notmuch-config" notmuch new --quiet
end=$(date +%s.%N)
theirs=$(echo "$count / ($end - $start)" | bc -l)
printf "parlec-import: %.0f messages/s\nnotmuch new:   %.0f messages/s\nratio:         %.2f\n" \
  "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"

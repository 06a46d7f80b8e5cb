#!/bin/bash
# Starts INN (innd, which hands readers to nnrpd) in the foreground on
# 127.0.0.1 at PORT with a private configuration, spool, overview and
# history in DIR. With "auth" as the third argument, readers must log in
# with AUTHINFO as alice (password "wonderland"). The groups are alt.test,
# alt.big, local.post (where posting goes) and those named in DIR/groups
# (one name a line), all empty. Articles are fed by nntp_feed.py from
# 127.0.0.2, the one peer. Run as root, innd runs as the user news. The
# server's name (its path host, which its greeting shows) is DIR's last
# name followed by ".localdomain".
set -euo pipefail
dir=$1
port=$2
mode=${3:-open}
inn=/usr/lib/news/bin
mkdir -p "$dir"/{etc,db,spool/articles,spool/overview,spool/incoming,spool/outgoing,spool/archive,run,tmp,log,http}

if [[ $(id -u) -eq 0 ]]; then user=news; group=news; else user=$(id -un); group=$(id -gn); fi

cat > "$dir/etc/inn.conf" <<CONF
domain: localdomain
pathhost: ${dir##*/}.localdomain
fromhost: localdomain
server: 127.0.0.1
bindaddress: 127.0.0.1
port: $port
nnrpdpostport: $port
runasuser: $user
runasgroup: $group
mta: "/bin/true %s"
ovmethod: tradindexed
hismethod: hisv6
enableoverview: true
pathnews: /usr/lib/news
pathbin: /usr/lib/news/bin
pathetc: $dir/etc
pathdb: $dir/db
pathrun: $dir/run
pathspool: $dir/spool
patharticles: $dir/spool/articles
pathoverview: $dir/spool/overview
pathincoming: $dir/spool/incoming
pathoutgoing: $dir/spool/outgoing
patharchive: $dir/spool/archive
pathtmp: $dir/tmp
pathlog: $dir/log
pathhttp: $dir/http
pgpverify: false
doinnwatch: false
noreader: false
artcutoff: 0
maxconnections: 200
nnrpdloadlimit: 0
clienttimeout: 600
CONF
cat > "$dir/etc/storage.conf" <<CONF
method tradspool {
    newsgroups: *
    class: 0
}
CONF
echo 'ME:*::' > "$dir/etc/newsfeeds"
cat > "$dir/etc/incoming.conf" <<CONF
streaming: true
peer feeder {
    hostname: "127.0.0.2"
}
CONF
if [[ $mode == auth ]]; then
  hash=$(python3 -c 'import crypt; print(crypt.crypt("wonderland", "ab"))' 2>/dev/null)
  echo "alice:$hash" > "$dir/etc/passwd.nntp"
  cat > "$dir/etc/readers.conf" <<CONF
auth "users" {
    hosts: "*"
    auth: "ckpasswd -f $dir/etc/passwd.nntp"
}
access "users" {
    users: "alice"
    newsgroups: "*"
    access: RPA
}
CONF
else
  touch "$dir/etc/passwd.nntp"
  cat > "$dir/etc/readers.conf" <<CONF
auth "local" {
    hosts: "*"
    default: "<local>"
}
access "local" {
    users: "<local>"
    newsgroups: "*"
    access: RPA
}
CONF
fi
echo '*:A:never:never:never' > "$dir/etc/expire.ctl"
for f in control.ctl control.ctl.local distrib.pats moderators nnrpd.track localgroups subscriptions; do
  touch "$dir/etc/$f"
done
[[ -f /etc/news/inn-secrets.conf ]] && cp /etc/news/inn-secrets.conf "$dir/etc/"
{
  echo "control 0000000000 0000000001 n"
  echo "control.cancel 0000000000 0000000001 n"
  echo "junk 0000000000 0000000001 n"
  for g in alt.test alt.big local.post; do echo "$g 0000000000 0000000001 y"; done
  if [[ -f $dir/groups ]]; then
    # awk, not a shell loop: a benchmark lists a hundred thousand groups.
    awk 'NF { print $1 " 0000000000 0000000001 y" }' "$dir/groups"
  fi
} > "$dir/db/active"
printf 'alt.test\tTest group.\n' > "$dir/db/newsgroups"
touch "$dir/db/active.times" "$dir/db/history"
[[ $(id -u) -eq 0 ]] && chown -R news:news "$dir"
export INNCONF=$dir/etc/inn.conf
run() { if [[ $(id -u) -eq 0 ]]; then setpriv --reuid=news --regid=news --init-groups "$@"; else "$@"; fi; }
run "$inn/makedbz" -i -o
exec_run() { if [[ $(id -u) -eq 0 ]]; then exec setpriv --reuid=news --regid=news --init-groups "$@"; else exec "$@"; fi; }
exec_run "$inn/innd" -d -f

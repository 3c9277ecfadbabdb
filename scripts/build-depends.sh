#!/usr/bin/env bash
# Prints the packages that debian/control's Build-Depends name, one a line (versions and
# architecture qualifiers left out): the packages a root for building the package needs besides
# build-essential.
set -euo pipefail
perl -MDpkg::Control::Info -MDpkg::Deps -e '
  my $source = Dpkg::Control::Info->new($ARGV[0])->get_source;
  my $deps = deps_parse($source->{"Build-Depends"}, reduce_arch => 1, build_dep => 1);
  deps_iterate($deps, sub { print $_[0]->{package}, "\n"; 1 });' "$(dirname "$0")/../debian/control"

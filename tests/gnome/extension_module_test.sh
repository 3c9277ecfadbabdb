#!/usr/bin/env bash
# The form of the extension for GNOME Shell 45 and later cannot run on the Shell of this machine:
# it is loaded as an ES module by gjs instead, with the Shell's Extension base class stood in for,
# and its entry point is checked. Arguments: the extension's directory, the check script.
set -euo pipefail
extension_dir=$1
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The one import only GNOME Shell can satisfy points at the stand-in; the rest is as shipped.
sed 's|resource:///org/gnome/shell/extensions/extension.js|./shell_extension.js|' \
  "$extension_dir/extension.js" > "$work/extension.js"
grep -q "from './shell_extension.js'" "$work/extension.js"
cat > "$work/shell_extension.js" <<'JS'
export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
    }
}
JS
cp "$extension_dir/metadata.json" "$work/metadata.json"
cp "$check" "$work/check.js"
# Meta's typelib lies beside mutter's libraries.
typelibs=$(ls -d /usr/lib/*/mutter-* 2>/dev/null | head -n 1 || true)
cd "$work"
GI_TYPELIB_PATH="${typelibs}${GI_TYPELIB_PATH:+:$GI_TYPELIB_PATH}" gjs -m check.js

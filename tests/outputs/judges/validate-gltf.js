// Validates glTF files with the Khronos glTF validator and fails on any error
// or warning. Usage: node validate-gltf.js VALIDATOR_MODULE_DIR FILE...
'use strict';
const fs = require('fs');
const path = require('path');

const validator = require(path.resolve(process.argv[2], 'gltf-validator'));
const files = process.argv.slice(3);

(async () => {
    let failed = false;
    for (const file of files) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
            uri: file,
            maxIssues: 0,
            externalResourceFunction: () => Promise.reject(new Error('no external resources')),
        });
        const { numErrors, numWarnings, numInfos, numHints } = report.issues;
        console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
        for (const message of report.issues.messages) {
            if (message.severity <= 1)
                console.log(`  ${message.severity === 0 ? 'error' : 'warning'} ${message.code} ${message.pointer || ''}: ${message.message}`);
        }
        if (numErrors > 0 || numWarnings > 0)
            failed = true;
    }
    process.exit(failed ? 1 : 0);
})().catch((error) => {
    console.error(error);
    process.exit(2);
});

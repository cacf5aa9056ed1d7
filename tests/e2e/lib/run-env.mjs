// What run.mjs set up, as the flows see it.
let cached = null;

export function runEnv() {
  if (cached) return cached;
  const text = process.env.BRIMHALE_E2E_RUN;
  if (!text)
    throw new Error('flows need the services and builds that run.mjs starts: run `node run.mjs --service <path>`');
  cached = JSON.parse(text);
  return cached;
}

/** One stack of run.mjs by name: { consoleUrl, apiBase, dataDir }. */
export function stack(name) {
  const found = runEnv().stacks[name];
  if (!found) {
    throw new Error(
      `run.mjs started no stack named ${name}: it starts the stacks that flow files name as stack('${name}')`,
    );
  }
  return { name, ...found };
}

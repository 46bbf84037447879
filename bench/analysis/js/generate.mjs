// Streams one generate answer through the official client and reports how fast the parts came.
// Usage: node generate.mjs <host> <runs>; prints one JSON object per run.
import { Ollama } from 'ollama';

const host = process.argv[2];
const runs = Number(process.argv[3] ?? 1);
const client = new Ollama({ host });

for (let run = 0; run < runs; ++run) {
  const start = process.hrtime.bigint();
  const stream = await client.generate({ model: 'gemma3:4b', prompt: 'p', stream: true });
  let chunks = 0;
  let characters = 0;
  for await (const part of stream) {
    chunks += 1;
    characters += part.response.length;
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(JSON.stringify({ chunks, characters, seconds }));
}
